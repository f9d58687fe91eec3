// The components and handlers that both preview windows' form descriptions name alike: the tool
// bar and its buttons, the side panel of thumbnails and search results, the status bar and the
// zoom menu. Each window registers these through here, and the ones of its own itself, before it
// loads its description.
#pragma once

// Registers the components both descriptions name alike with the window's fields of those names.
template <class Window>
void RegisterSharedPreviewFields(Window& w)
{
    w.RegisterField("ToolBar1", w.ToolBar1);
    w.RegisterField("Images", w.Images);
    w.RegisterField("ZoomFit", w.ZoomFit);
    w.RegisterField("ZoomToWidth", w.ZoomToWidth);
    w.RegisterField("Zoom100", w.Zoom100);
    w.RegisterField("ZoomPickButton", w.ZoomPickButton);
    w.RegisterField("FirstPage", w.FirstPage);
    w.RegisterField("PreviousPage", w.PreviousPage);
    w.RegisterField("LastPage", w.LastPage);
    w.RegisterField("GotoPageButton", w.GotoPageButton);
    w.RegisterField("FindButton", w.FindButton);
    w.RegisterField("copybutton", w.copybutton);
    w.RegisterField("PrintSetup", w.PrintSetup);
    w.RegisterField("Print", w.Print);
    w.RegisterField("LoadReport", w.LoadReport);
    w.RegisterField("SaveReport", w.SaveReport);
    w.RegisterField("ExitButton", w.ExitButton);
    w.RegisterField("Tabs", w.Tabs);
    w.RegisterField("TabThumbs", w.TabThumbs);
    w.RegisterField("ThumbGrid", w.ThumbGrid);
    w.RegisterField("TabSearchResult", w.TabSearchResult);
    w.RegisterField("GroupBox1", w.GroupBox1);
    w.RegisterField("SearchTextLabel", w.SearchTextLabel);
    w.RegisterField("Splitter2", w.Splitter2);
    w.RegisterField("SearchResultBox", w.SearchResultBox);
    w.RegisterField("Splitter1", w.Splitter1);
    w.RegisterField("StatusBar", w.StatusBar);
    w.RegisterField("Zoommenu", w.Zoommenu);
}

// Registers the handlers both descriptions bind by the same names.
template <class Window>
void RegisterSharedPreviewHandlers(Window& w)
{
    w.RegisterHandler("FormCreate", &Window::FormCreate);
    w.RegisterHandler("FormClose", &Window::FormClose);
    w.RegisterHandler("FormKeyDown", &Window::FormKeyDown);
    w.RegisterHandler("FormResize", &Window::FormResize);
    w.RegisterHandler("ZoomToFitClick", &Window::ZoomToFitClick);
    w.RegisterHandler("ZoomToWidthClick", &Window::ZoomToWidthClick);
    w.RegisterHandler("ZoomTo100Click", &Window::ZoomTo100Click);
    w.RegisterHandler("ZoomPickButtonClick", &Window::ZoomPickButtonClick);
    w.RegisterHandler("N50Click", &Window::N50Click);
    w.RegisterHandler("FirstPageClick", &Window::FirstPageClick);
    w.RegisterHandler("PrevPageClick", &Window::PrevPageClick);
    w.RegisterHandler("NextPageClick", &Window::NextPageClick);
    w.RegisterHandler("LastPageClick", &Window::LastPageClick);
    w.RegisterHandler("GotoPageButtonClick", &Window::GotoPageButtonClick);
    w.RegisterHandler("FindButtonClick", &Window::FindButtonClick);
    w.RegisterHandler("SearchResultBoxClick", &Window::SearchResultBoxClick);
    w.RegisterHandler("copybuttonClick", &Window::copybuttonClick);
    w.RegisterHandler("PrintSetupClick", &Window::PrintSetupClick);
    w.RegisterHandler("PrintClick", &Window::PrintClick);
    w.RegisterHandler("LoadClick", &Window::LoadClick);
    w.RegisterHandler("SaveClick", &Window::SaveClick);
    w.RegisterHandler("ExitClick", &Window::ExitClick);
    w.RegisterHandler("ThumbGridDrawCell", &Window::ThumbGridDrawCell);
    w.RegisterHandler("ThumbGridSelectCell", &Window::ThumbGridSelectCell);
}
