// Published properties of the containers and layout classes, for form descriptions.
#include "ClassRegistry.h"
#include "ScrollBox.h"

namespace {

const std::vector<std::pair<const char*, TAlign>> alignNames = {
    {"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom}, {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};

void registerControlLayout()
{
    PublishedProperties<TControl>(ClassRegistry::Register("TControl", "TComponent", nullptr))
        .Enum<TAlign>("Align", alignNames, [](TControl* c, TAlign v) { c->SetAlign(v); })
        .Handler<TNotifyEvent>("OnResize", [](TControl* c, const TNotifyEvent& e) { c->OnResize = e; });
}

void registerScrollBox()
{
    RegisterPropertyClass<TControlScrollBar>("TControlScrollBar")
        .Int("Position", [](TControlScrollBar* b, int v) { b->SetPosition(v); })
        .Int("Range", [](TControlScrollBar* b, int v) { b->SetRange(v); })
        .Int("Increment", [](TControlScrollBar* b, int v) { b->SetIncrement(v); })
        .Bool("Tracking", [](TControlScrollBar* b, bool v) { b->SetTracking(v); })
        .Bool("Visible", [](TControlScrollBar* b, bool v) { b->SetVisible(v); })
        .Ignored("Margin")
        .Ignored("Smooth")
        .Ignored("ButtonSize")
        .Ignored("Size")
        .Ignored("Style")
        .Ignored("ThumbSize")
        .Ignored("ParentColor")
        .Ignored("Color");
    RegisterComponentClass<TScrollBox>("TScrollBox", "TWinControl")
        .Object("HorzScrollBar", "TControlScrollBar", [](TScrollBox* s) { return s->HorzScrollBar(); })
        .Object("VertScrollBar", "TControlScrollBar", [](TScrollBox* s) { return s->VertScrollBar(); })
        .Bool("AutoScroll", [](TScrollBox* s, bool v) { s->SetAutoScroll(v); })
        .Enum<TBorderStyle>("BorderStyle", {{"bsNone", bsNone}, {"bsSingle", bsSingle}}, [](TScrollBox* s, TBorderStyle v) { s->SetBorderStyle(v); });
}

} // namespace

void RegisterLayoutClasses()
{
    registerControlLayout();
    registerScrollBox();
}
