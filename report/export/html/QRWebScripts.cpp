// The scripts of a web form: the common block in the head of every page, and the functions of
// buttons, drop lists, clock labels, drop-downs, check boxes, canvases, self-loading frames, the
// page selector and extractor, the index and the finder. Every setting placed in a script string
// goes through JsString, so no setting can end the string or the block.
#include "report/export/html/QRHTMLDocumentFilter.h"

#include "report/export/html/QRHTMLFilterEscape.h"

#include "report/controls/QRWebFrames.h"
#include "report/controls/QRWebScriptControls.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include "platform/gui/Dialogs.h"

#include <QFileInfo>

namespace {

// Returns the text as a complete JavaScript string expression. Callers put the result straight
// into an argument or assignment and add no quotes of their own.
UnicodeString js(const UnicodeString& text)
{
    return JsString(text);
}

UnicodeString num(int v)
{
    return QString::number(v);
}

// The element of a control as a script expression.
UnicodeString elem(const UnicodeString& name)
{
    return QStringLiteral("document.getElementById(") + js(name) + QStringLiteral(")");
}

// Target_num_pages is zero until the pages have been counted. Loading new content sets it back to
// zero, so the next paging click calls getDivContents again, which collects the "pagemarker"
// elements inside Target_Control into plist. showHint makes the box 8 px wide per character below
// 30 characters and 22 px high per started line: 10 characters give 80 by 22, 45 give 240 by 44.
// The box goes left of the control, or at its right edge when fewer than 10 px would remain on the
// left.
const char* const kCommonBlock = R"JS(var Target_num_pages=0;
var Target_Control="";
var CurrentPage=1;
var CurrentZoom=1.0;
var plist=[];
var CurrentRequestURL="";
function getDivContents(){ var t=document.getElementById(Target_Control); plist=t?t.getElementsByClassName("pagemarker"):[]; Target_num_pages=plist.length; }
function setInputValue(cname, cvalue){ var e=document.getElementById(cname); if(e) e.value=cvalue; }
var indexPending=true;
var searchPending=false;
function getInputValue(cname){ var e=document.getElementById(cname); if(!e) return 0; if(e.value!==undefined) return e.value; return getContText(e); }
function getContText( contt){ return (document.body.innerText!==undefined)?contt.innerText:contt.textContent; }
function setText( cname, ctext){ var e=document.getElementById(cname); if(!e) return 0; if(document.body.innerText!==undefined) e.innerText=ctext; else e.textContent=ctext; return 1; }
function getText( cname){ var e=document.getElementById(cname); if(!e) return 0; return getContText(e); }
function showMessage( msgtext){ window.open("", "MsgWindow", "left=300,top=200, width=500, height=250"); }
function showHint( atControl, htext){ var c=document.getElementById(atControl); var h=document.getElementById("hintbox"); if(!c||!h) return 0;
  var hw=240, hh=26; if(htext.length<30) hw=8*htext.length; hh=(Math.floor(htext.length/30)+1)*22;
  var sx=c.offsetLeft, sy=c.offsetTop, sw=c.offsetWidth;
  h.style.width=hw+"px"; h.style.height=hh+"px"; h.style.left=((sx-hw<10)?(sx+sw):(sx-hw))+"px"; h.style.top=(sy-hh/2)+"px";
  h.style.visibility="visible"; setStatus("hintbox", htext); return 1; }
function hideHint(){ var h=document.getElementById("hintbox"); if(h) h.style.visibility="hidden"; })JS";

// A load sets ReportCont first, then calls initHTTPRequest to create xmlhttp, and opens and sends
// it last. The handler looks up ReportCont when the reply arrives, and a reply with a status other
// than 200 leaves the element as it was. newRequest also serves the self-loading frames, which
// keep a request object of their own.
const char* const kFetchSection = R"JS(var xmlhttp=null;
var ReportCont="";
var qresponseText="";
function newRequest(){ return window.XMLHttpRequest?new XMLHttpRequest():new ActiveXObject("Microsoft.XMLHTTP"); }
function initHTTPRequest(){ xmlhttp=newRequest(); xmlhttp.onreadystatechange=function(){ if(xmlhttp.readyState==4&&xmlhttp.status==200){ qresponseText=xmlhttp.responseText; var t=document.getElementById(ReportCont); if(t) t.innerHTML=xmlhttp.responseText; } }; }
function SetRequestContent( reqUrl, contID){ xmlhttp.open("GET", reqUrl, true); xmlhttp.setRequestHeader('Content-Type', 'utf8'); xmlhttp.send(); })JS";

// The callback runs at every change of the request's state, so it must test readyState and status
// itself, as the generated PostCallback functions do.
const char* const kPostSection = R"JS(function makePost(url, sendstr, callBackfn){ var r=window.XMLHttpRequest?new XMLHttpRequest():new ActiveXObject("Microsoft.XMLHTTP");
  r.onreadystatechange=function(){ callBackfn(r); }; r.open("POST", url, true); r.setRequestHeader("Content-type", "application/x-www-form-urlencoded"); r.send(sendstr); setStatus("statuslabel","Posted"); })JS";

// numericStyleVal cuts a two-character unit, so "120px" gives 120, and a style that is not set
// gives 0 instead of NaN. scaleV and scaleF take the percentage from the named input: 120 with 150
// in the input becomes "180px". Fractions are rounded away.
const char* const kAlwaysSection = R"JS(function numericStyleVal( ststr){ var v=parseInt(String(ststr).substring(0, String(ststr).length-2)); return isNaN(v)?0:v; }
function scaleV( oldv, inputName ){ return Math.round(oldv*Number(getInputValue(inputName))/100.0)+"px"; }
function scaleF( oldv, inputName ){ return Math.round(oldv*Number(getInputValue(inputName))/100.0)+"pt"; })JS";

// makeIndex keeps indNames and indYs side by side in document order, while sindNames is the sorted
// copy shown to the user, so a clicked row has to be led back through its name; equal names lead
// to the first of them. It walks the div elements because many share the id contc. The closing
// count is a span, which keeps it out of indexElems. getHits returns the row before the first one
// that starts below yval: with rows at 20, 40 and 60, 45 selects the second. With no rows it
// returns undefined.
const char* const kIndexSection = R"JS(
var indNames=[];
var sindNames=[];
var indYs=[];
var indexCount=0;
var indexCount=0;
var indexElems=[];
var selIndex=-1;
var selIndexobj=null;
function getHits( tnode, yval){ for(var i=0;i<indexElems.length;i++){ var t=indexElems[i].offsetTop; if(t&&t>yval){ selIndex=Math.max(0,i-1); return indexElems[selIndex]; } } selIndex=indexElems.length-1; return indexElems[selIndex]; }
function makeIndex( dcont, indcont, contc, scrolltotop){ var d=document.getElementById(dcont), x=document.getElementById(indcont); if(!d||!x) return 0;
  x.textContent=""; indNames=[]; sindNames=[]; indYs=[];
  var all=d.getElementsByTagName("div");
  for(var i=0;i<all.length;i++){ if(all[i].id==contc){ var t=all[i].textContent; indNames.push(t); sindNames.push(t); indYs.push(all[i].style.top); } }
  sindNames.sort(); indexCount=sindNames.length;
  for(var i=0;i<sindNames.length;i++){ var e=document.createElement("div"); e.textContent="\u00A0"+sindNames[i]; x.appendChild(e); }
  indexElems=x.getElementsByTagName("div");
  if(scrolltotop) d.scrollTop=0;
  var s=document.createElement("span"); s.textContent="Done index. "+indexCount; x.appendChild(s); x.appendChild(document.createElement("br")); return 1; })JS";

// Adds the text line by line, so each script line becomes an entry of its own in the list.
void addLines(TStrings* list, const char* text)
{
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n')))
        list->Add(line);
}

} // namespace

// Writes the fixed part of the page's scripts to finalDoc. The functions of single controls go to
// javalist instead, through WriteControlScripts, and rely on the helpers written here. The option
// flags therefore have to be settled before the first section is written.
void TQRGHTMLDocumentFilter::WriteScriptBlock()
{
    // Optional sections, decided from the controls of the web form's first band; once on, on for
    // the rest of the export.
    if (const TQRCustomBand* band = WebFirstBand(dynamic_cast<TControl*>(parentreport)); band || parentreport) {
        // Without a band from WebFirstBand, the first child of the report that is a band is taken.
        // WriteControlScripts makes the same choice, and the two must stay in step.
        if (!band) {
            auto* report = dynamic_cast<TCustomRororAvu*>(parentreport);
            // The test of report covers a parent of another class, for which the cast gives null;
            // the test of band ends the search at the first match.
            for (int i = 0; report && i < report->ControlCount() && !band; ++i)
                band = dynamic_cast<TQRCustomBand*>(report->Controls(i));
        }
        // Looks at the direct children of the band only; a control nested deeper switches no
        // section on.
        for (int i = 0; band && i < band->ControlCount(); ++i) {
            TControl* c = band->Controls(i);
            // The class name decides the static_cast in each branch, so a name and its cast must
            // be changed together.
            const UnicodeString cls = WebControlClassName(c);
            if (cls == QStringLiteral("TQRWebButton")) {
                const TQRButtonAction action = static_cast<TQRWebButton*>(c)->ButtonAction;
                PostCode = PostCode || action == baPost;
                GetCode = GetCode || action == baGet;
            } else if (cls == QStringLiteral("TQRReportFrame")) {
                // A self-loading frame calls newRequest, which is part of the fetch section, so it
                // needs that section even on a page without a single Get button.
                GetCode = GetCode || static_cast<TQRReportFrame*>(c)->AutoLoad;
            } else if (cls == QStringLiteral("TQRWebFinder")) {
                SearchCode = true;
            } else if (cls == QStringLiteral("TQRWebIndex")) {
                IndexCode = true;
            }
        }
    }
    WriteToStream(QStringLiteral("<style>"));
    WriteToStream(QStringLiteral("</style>"));
    if (SearchCode) {
        // The address has no folder, so the browser looks beside the page, which is where
        // WriteHilitorScript puts the file. The tag stands before the main block, so Hilitor is
        // defined by the time a search button is clicked.
        WriteToStream(QStringLiteral("<script type=\"text/javascript\" src=\"qrhilitor.js\"></script>"));
        WriteHilitorScript();
    }
    WriteToStream(QStringLiteral("<script type=\"text/javascript\">"));
    addLines(finalDoc, kCommonBlock);
    // The handlers every clickable text calls; a report's own, inserted later in this block,
    // replace them.
    WriteToStream(QStringLiteral("function elemClick(cname){}"));
    WriteToStream(QStringLiteral("function elemMouseEnter(cname){}"));
    WriteToStream(QStringLiteral("function elemMouseLeave(cname){}"));
    // Posting needs this section too: ReportCont, which tells where the reply goes, is declared
    // here.
    if (GetCode || PostCode)
        addLines(finalDoc, kFetchSection);
    if (PostCode)
        addLines(finalDoc, kPostSection);
    addLines(finalDoc, kAlwaysSection);
    if (IndexCode)
        addLines(finalDoc, kIndexSection);
    // Earlier functions such as showHint and makePost already call setStatus. That works because
    // function declarations take effect for the whole script block before any of it runs. An
    // unknown element name gives 0 and changes nothing, so callers need not check their label.
    WriteToStream(QStringLiteral("function setStatus( cname, ctext){ var e=document.getElementById(cname); if(!e) return 0; "
                                 "if(document.body.innerText!==undefined) e.innerText=ctext; else e.textContent=ctext; return 1; }"));
    WriteToStream(QStringLiteral("</script>"));
}

namespace {

// The finder's highlighter: wraps every hit of a text inside an element in EM elements.
const char* const kHilitor = R"JS(// Highlights the hits of a text inside one element, wrapping each in a tag of its own.
function Hilitor(id, tag, hits){
  var target=document.getElementById(id)||document.body;
  var hiliteTag=tag||"EM";
  var matchType="open";
  this.setMatchType=function(type){ matchType=(type=="def")?"def":"open"; };
  function escapeRe(s){ return s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"); }
  this.remove=function(){ var old=target.getElementsByTagName(hiliteTag); while(old.length){ var e=old[0], p=e.parentNode; p.replaceChild(document.createTextNode(e.textContent), e); p.normalize(); } };
  this.apply=function(text){
    this.remove();
    if(!text) return;
    var body=escapeRe(String(text));
    var re=new RegExp(matchType=="def"?("\\b"+body+"\\b"):body, "i");
    (function walk(node){
      if(node.nodeType==3){ var m=re.exec(node.nodeValue); if(m){ var hit=node.splitText(m.index); var rest=hit.splitText(m[0].length);
          var e=document.createElement(hiliteTag); e.appendChild(hit.cloneNode(true)); hit.parentNode.replaceChild(e, hit);
          if(hits) hits.push(e); walk(rest); } return; }
      if(node.nodeType==1 && node.tagName!="SCRIPT" && node.tagName!="STYLE" && node.tagName!=hiliteTag)
        for(var i=0;i<node.childNodes.length;i++) walk(node.childNodes[i]);
    })(target);
  };
})JS";

} // namespace

void TQRGHTMLDocumentFilter::WriteHilitorScript()
{
    // Only a page with a file name has a folder to put it in; one already there is the user's.
    if (FFilename.isEmpty())
        return;
    // For a file name without a folder, path() gives ".", so the script goes to the current
    // folder, next to the page.
    const UnicodeString file = QFileInfo(FFilename).path() + QStringLiteral("/qrhilitor.js");
    // The test on disk protects a file that is already there; the flag stops a second entry during
    // the same export, whether or not the first has reached the disk yet.
    if (QFileInfo::exists(file) || FHilitorWritten)
        return;
    FHilitorWritten = true;
    // The line ends of the constant are turned into CR LF before the text is encoded as UTF-8.
    FPictures.Add(file, QString::fromUtf8(kHilitor).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
}

// Adds the MouseEnter, MouseLeave and Click functions of one button or menu option to javalist,
// each named after the control. The name is pasted unquoted into function and variable names, so
// it has to be a valid JavaScript identifier. Settings that cannot work are reported to the user
// and leave the button without a Click function, but its hover functions have been added by then.
void TQRGHTMLDocumentFilter::writeButtonScript(TControl* Control)
{
    auto* b = static_cast<TQRWebButton*>(Control);
    const UnicodeString n = b->Name();
    TStringList& s = *javalist;
    const bool option = dynamic_cast<TQRWebMenuOption*>(b) != nullptr;
    // A menu option also closes its menu after its action: a ParentMenu of FileMenu gives the call
    // FileMenuCloseParent();. For a plain button the text stays empty and adds nothing to the
    // function.
    const UnicodeString closeParent =
        option ? static_cast<TQRWebMenuOption*>(b)->ParentMenu() + QStringLiteral("CloseParent();") : QString();
    const UnicodeString hint = b->Hint();
    // The normal and the flash colour become page variables, BC and FC after the button's name,
    // which the hover functions read when they run.
    s.Add(QStringLiteral("var ") + n + QStringLiteral("BC=") + js(Qrwebscript::ColTrans(b->Color())) + QStringLiteral(";"));
    s.Add(QStringLiteral("var ") + n + QStringLiteral("FC=") + js(Qrwebscript::ColTrans(b->FlashColor)) + QStringLiteral(";"));
    s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseEnter(){ var me=") + elem(n) + QStringLiteral(";"));
    // An HTML button gets no colour or image change on hover, but its status text and hint still
    // work.
    if (!b->UseHTMLButton) {
        // An image for the hover state takes precedence over the flash colour.
        if (!b->URLOverImage.trimmed().isEmpty())
            s.Add(QStringLiteral("  if(me) me.style.background=") + js(QStringLiteral("url(") + HtmlUrl(b->URLOverImage) + QStringLiteral(")")) + QStringLiteral(";"));
        else
            s.Add(QStringLiteral("  if(me) me.style.backgroundColor=") + n + QStringLiteral("FC;"));
    }
    if (!b->WebStatusLabel().trimmed().isEmpty())
        s.Add(QStringLiteral("  setStatus(") + js(b->WebStatusLabel()) + QStringLiteral(",") + js(b->WebStatusMessage) + QStringLiteral(");"));
    if (!hint.isEmpty())
        s.Add(QStringLiteral("  showHint(") + js(n) + QStringLiteral(",") + js(hint) + QStringLiteral(");"));
    s.Add(QStringLiteral("}"));
    s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseLeave(){ var me=") + elem(n) + QStringLiteral(";"));
    if (!b->UseHTMLButton) {
        if (!b->URLUpImage.trimmed().isEmpty())
            s.Add(QStringLiteral("  if(me) me.style.background=") + js(QStringLiteral("url(") + HtmlUrl(b->URLUpImage) + QStringLiteral(")")) + QStringLiteral(";"));
        else
            s.Add(QStringLiteral("  if(me) me.style.backgroundColor=") + n + QStringLiteral("BC;"));
    }
    // Leaving clears the status label rather than bringing back what it showed before.
    if (!b->WebStatusLabel().trimmed().isEmpty())
        s.Add(QStringLiteral("  setStatus(") + js(b->WebStatusLabel()) + QStringLiteral(",\"\");"));
    if (!hint.isEmpty())
        s.Add(QStringLiteral("  hideHint();"));
    s.Add(QStringLiteral("}"));

    const UnicodeString display = b->DisplayControl();
    const UnicodeString pageLabel = b->WebPageLabel();
    // The text is a JavaScript expression, not plain words, so a caller passes the quotes along,
    // as in "\"Page \"+CurrentPage". Without a page label the result is empty, and the generated
    // line remains valid without the call.
    auto pageStatus = [&](const UnicodeString& text) {
        return pageLabel.trimmed().isEmpty() ? QString() : QStringLiteral("setStatus(") + js(pageLabel) + QStringLiteral(",") + text + QStringLiteral(");");
    };
    const UnicodeString setPage = pageStatus(QStringLiteral("\"Page 1\""));
    // Opens the function without closing it. An action that leaves the switch with break gets its
    // closing brace from the last line of this method; one that returns must have written a whole
    // function or none.
    const UnicodeString head = QStringLiteral("function ") + n + QStringLiteral("Click(){");
    // Shared frame of the four paging actions. The pages are counted at the first click after a
    // load, and the click ends with a message if there are none. The step must leave CurrentPage
    // between 1 and Target_num_pages, because plist is indexed from zero with CurrentPage-1.
    auto paging = [&](const UnicodeString& step) {
        s.Add(head + QStringLiteral(" if(Target_num_pages==0) getDivContents(); if(Target_num_pages==0){ ") +
              pageStatus(QStringLiteral("\"No pages loaded\"")) + QStringLiteral(" return; }"));
        s.Add(QStringLiteral("  ") + step);
        s.Add(QStringLiteral("  plist[CurrentPage-1].scrollIntoView();"));
    };
    switch (b->ButtonAction) {
    // No Click function is written, which leaves the name free for a page selector, an extractor,
    // an index or a finder that names this button as its own.
    case baNull:
        return;
    case baGet:
        // Checked before the function head is added, so a refused button leaves no half-written
        // function behind that would break the whole script block.
        if (b->RequestURL.trimmed().isEmpty() || display.trimmed().isEmpty()) {
            ShowMessage(n + (b->RequestURL.trimmed().isEmpty() ? QStringLiteral(" has no RequestURL. No code generated.")
                                                                 : QStringLiteral(" has no DisplayControl. No code generated.")));
            return;
        }
        // Forgets all that was known about the old content: a page count of zero forces a recount,
        // and a zoom of 1.0 matches content that arrives unscaled.
        s.Add(head + QStringLiteral(" Target_Control=") + js(display) +
              QStringLiteral("; CurrentPage=1; Target_num_pages=0; CurrentZoom=1.0; CurrentRequestURL=") + js(b->RequestURL) +
              QStringLiteral(";"));
        // The order counts: ReportCont must name the target before the reply can come, and
        // initHTTPRequest must create xmlhttp before open is called on it.
        s.Add(QStringLiteral("  ") + setPage + QStringLiteral(" ReportCont=") + js(display) +
              QStringLiteral("; initHTTPRequest(); xmlhttp.open(\"GET\", ") + js(b->RequestURL) +
              QStringLiteral(", true); xmlhttp.setRequestHeader('Content-Type', 'utf8'); xmlhttp.send();"));
        break;
    case baPost: {
        const QStringList inputs = SplitWebNames(b->WebInputName());
        if (b->RequestURL.trimmed().isEmpty() || inputs.isEmpty()) {
            ShowMessage(n + (b->RequestURL.trimmed().isEmpty() ? QStringLiteral(" has no RequestURL. No code generated.")
                                                                 : QStringLiteral(" has no inputs. No code generated.")));
            return;
        }
        // Each button has its own callback, and makePost runs it at every state change, hence the
        // test for a finished and successful request.
        s.Add(QStringLiteral("function ") + n + QStringLiteral("PostCallback(r){ if(r.readyState==4&&r.status==200){ var t=document.getElementById(ReportCont); if(t) t.innerHTML=r.responseText; } }"));
        s.Add(head + QStringLiteral(" var sendstr=\"\";"));
        // Builds the form text from the inputs: for user and city the script makes "user=" plus
        // the first value plus "&", then "city=" plus the second plus "&". The values are encoded,
        // so an "&" typed by the user does not start a new field. The number is filled in before
        // the input's name is appended, so a "%1" in a name is left alone.
        for (int k = 0; k < inputs.size(); ++k)
            s.Add(QStringLiteral("  var v%1=encodeURIComponent(getInputValue(").arg(k) + js(inputs[k]) +
                  QStringLiteral(")); sendstr+=") + js(inputs[k] + QLatin1Char('=')) + QStringLiteral("+v%1+\"&\";").arg(k));
        // Cuts the "&" left after the last field; there is always one, since an empty list of
        // inputs was refused above. If no element has the display name, both this line and the
        // callback pass over it.
        s.Add(QStringLiteral("  sendstr=sendstr.substring(0, sendstr.length-1); ReportCont=") + js(display) +
              QStringLiteral("; var rc=document.getElementById(ReportCont); if(rc){ rc.scrollTop=0; ") + setPage + QStringLiteral(" }"));
        s.Add(QStringLiteral("  Target_Control=") + js(display) + QStringLiteral("; CurrentPage=1; Target_num_pages=0; CurrentRequestURL=\"\"; makePost(") +
              js(b->RequestURL) + QStringLiteral(", sendstr, ") + n + QStringLiteral("PostCallback);"));
        break;
    }
    case baInWindow:
        // The address serves as the window's name too, so a second click loads into the window
        // already opened for it instead of opening another.
        s.Add(head + QStringLiteral(" window.open(") + js(b->RequestURL) + QStringLiteral(", ") + js(b->RequestURL) + QStringLiteral(", ") +
              js(QStringLiteral("left=%1,scrollbars=yes, top=%2, width=%3, height=%4")
                     .arg(b->ReportWindowLeft)
                     .arg(b->ReportWindowTop)
                     .arg(b->ReportWindowWidth)
                     .arg(b->ReportWindowHeight)) +
              QStringLiteral(");}"));
        // The function was closed on its own line; going on to the end of the method would add a
        // second brace.
        return;
    case baFirst:
        paging(QStringLiteral("CurrentPage=1; ") + pageStatus(QStringLiteral("\"Page 1\"")));
        break;
    case baPrev:
        // Stops at page 1, where a further click only scrolls to that page again.
        paging(QStringLiteral("CurrentPage=Math.max(1, CurrentPage-1); ") + pageStatus(QStringLiteral("\"Page \"+CurrentPage")));
        break;
    case baNext:
        // On the last page the click returns before the page number, the label or the scroll
        // position changes.
        paging(QStringLiteral("if(CurrentPage+1>Target_num_pages) return; CurrentPage=CurrentPage+1; ") +
               pageStatus(QStringLiteral("\"Page \"+CurrentPage")));
        break;
    case baLast:
        paging(QStringLiteral("CurrentPage=Target_num_pages; ") + pageStatus(QStringLiteral("\"Page \"+CurrentPage+\" (last)\"")));
        break;
    // The input holds the wanted zoom in percent of the original size, while the styles hold sizes
    // already zoomed, so they are scaled by the ratio of the two. After a zoom to 150, an input of
    // 75 gives ns 0.75 and rel 0.5, and a width of 180 px becomes 90 px, which is 75 percent of
    // the original 120. Zero, a negative number or text that is no number ends the click
    // unchanged.
    case baZoom: {
        const UnicodeString input = js(b->WebInputName().trimmed());
        s.Add(head + QStringLiteral(" var ns=Number(getInputValue(") + input + QStringLiteral("))/100; if(!(ns>0)) return; var rel=ns/CurrentZoom;"));
        // The ratio is put into the input for a moment, because scaleV and scaleF read their
        // percentage from there. Only the direct DIV, A and P children of the display element are
        // scaled.
        s.Add(QStringLiteral("  setInputValue(") + input + QStringLiteral(", Math.round(rel*100)); var dc=") + elem(display) +
              QStringLiteral("; if(dc){ var ch=dc.children; for(var i=0;i<ch.length;i++){ var t=ch[i].tagName; if(t==\"DIV\"||t==\"A\"||t==\"P\"){ var st=ch[i].style;"));
        s.Add(QStringLiteral("    st.left=scaleV(numericStyleVal(st.left),") + input + QStringLiteral("); st.top=scaleV(numericStyleVal(st.top),") + input +
              QStringLiteral("); st.height=scaleV(numericStyleVal(st.height),") + input + QStringLiteral("); st.width=scaleV(numericStyleVal(st.width),") + input +
              QStringLiteral("); st.fontSize=scaleF(numericStyleVal(st.fontSize),") + input + QStringLiteral("); } } }"));
        // Records the new zoom as the base for the next ratio and puts the user's own percentage
        // back into the input. Both have to come after the loop.
        s.Add(QStringLiteral("  CurrentZoom=ns; setInputValue(") + input + QStringLiteral(", Math.round(ns*100));"));
        break;
    }
    // The lines are copied unchanged, so they must hold the complete Click function with its
    // closing brace; no head or end is added around them.
    case baScripted:
        for (int i = 0; i < b->ClickScript()->Count(); ++i)
            s.Add(b->ClickScript()->Get(i));
        return;
    case baTestEcho:
        // Two layers of escaping, in this order: the name is made fit for HTML because it goes
        // into innerHTML, and the result is then made a script string.
        s.Add(head + QStringLiteral(" var dc=") + elem(display) + QStringLiteral("; if(dc) dc.innerHTML+=") + js(HtmlEscape(n) + QStringLiteral(" was clicked<br>")) + QStringLiteral(";"));
        break;
    }
    s.Add(QStringLiteral("  ") + closeParent + QStringLiteral("}"));
}

// Picks the generator by the control's class name. Functions go to javalist. Statements that are
// to run by themselves go to FDropDownsToLoad, which in spite of its name also takes those of
// canvases, frames, extractors and indexes. A control of another class adds nothing.
void TQRGHTMLDocumentFilter::WriteControlScripts(TControl* Control, int, int)
{
    if (!FEnableJavascript)
        return;
    TStringList& s = *javalist;
    // Only menus, tabs, splitters and the finder's look-up of its check box use the band, and it
    // can still be null after the search below.
    const TQRCustomBand* band = WebFirstBand(dynamic_cast<TControl*>(parentreport));
    if (!band) {
        auto* report = dynamic_cast<TCustomRororAvu*>(parentreport);
        for (int i = 0; report && i < report->ControlCount() && !band; ++i)
            band = dynamic_cast<TQRCustomBand*>(report->Controls(i));
    }
    const UnicodeString n = Control->Name();
    const UnicodeString cls = WebControlClassName(Control);
    auto missing = [](const UnicodeString& v) { return v.trimmed().isEmpty(); };

    if (cls == QStringLiteral("TQRWebButton") || cls == QStringLiteral("TQRWebMenuOption")) {
        writeButtonScript(Control);
    } else if (cls == QStringLiteral("TQRWebMenu")) {
        writeMenuScript(Control, band);
    } else if (cls == QStringLiteral("TQRWebTabs")) {
        writeTabsScript(Control, band);
    } else if (cls == QStringLiteral("TQRWebSplitter")) {
        writeSplitterScript(Control, band);
    } else if (cls == QStringLiteral("TQRWebCrossTab")) {
        writeCrossTabScript(Control);
    } else if (cls == QStringLiteral("TQRWebDropList")) {
        auto* list = static_cast<TQRWebDropList*>(Control);
        const int count = list->Items()->Count();
        // A drop list works by showing and hiding its items: a click on the list shows them all,
        // and a click on an item copies its text to the list and hides them again. The items are
        // elements whose id is the list's name, "i" and a number from zero, so a list Country with
        // three items uses Countryi0 to Countryi2.
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){ ") + n + QStringLiteral("Reset(\"visible\"); }"));
        s.Add(QStringLiteral("var seltxt=\"\";"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("ItemClick(inum){ var e=document.getElementById(") + js(n) +
              QStringLiteral("+\"i\"+inum); if(e){ seltxt=getContText(e); setText(") + js(n) + QStringLiteral(", seltxt); } ") + n +
              QStringLiteral("Reset(\"hidden\"); }"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Reset(vval){ if(vval!=\"visible\") vval=\"hidden\";"));
        // Writes one line per item, with no test for a missing element, so the page must hold an
        // element for every item counted here.
        for (int i = 0; i < count; ++i)
            s.Add(QStringLiteral("  ") + elem(n + QStringLiteral("i") + num(i)) + QStringLiteral(".style.visibility=vval;"));
        s.Add(QStringLiteral("}"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("ItemMouseEnter(k){ var e=document.getElementById(") + js(n) +
              QStringLiteral("+\"i\"+k); if(e) e.style.backgroundColor=") + js(Qrwebscript::ColTrans(list->ContentFlashColor)) + QStringLiteral("; }"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("ItemMouseLeave(k){ var e=document.getElementById(") + js(n) +
              QStringLiteral("+\"i\"+k); if(e) e.style.backgroundColor=") + js(Qrwebscript::ColTrans(list->Color())) + QStringLiteral("; }"));
        // The list's own hover handlers, which its element names.
        s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseEnter(){}"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("MouseLeave(){}"));
    } else if (cls == QStringLiteral("TQRWebData")) {
        auto* data = static_cast<TQRWebData*>(Control);
        // The arrays follow the numbering of getDay and getMonth, which both start at zero, with
        // Sunday and January first. Repeating them for a further clock label does no harm, as var
        // allows it.
        s.Add(QStringLiteral("var daynames=new Array(\"Sunday\",\"Monday\",\"Tuesday\",\"Wednesday\",\"Thursday\",\"Friday\",\"Saturday\")"));
        s.Add(QStringLiteral("var monthnames=new Array(\"January\",\"February\",\"March\",\"April\",\"May\",\"June\",\"July\",\"August\",\"September\",\"October\",\"November\",\"December\")"));
        s.Add(QStringLiteral("function ") + n + QStringLiteral("setData(){ var d=new Date(); var t=\"\";"));
        const UnicodeString longDate = QStringLiteral("daynames[d.getDay()]+\" \"+d.getDate()+\" \"+monthnames[d.getMonth()]+\" \"+d.getFullYear()");
        const UnicodeString hm = QStringLiteral("d.getHours()+\":\"+d.getMinutes()");
        UnicodeString expr;
        // Every format is an expression over d, the date taken when the function runs, so the
        // label shows the reader's clock and not the time of the export. The month gets 1 added
        // only where it is shown as a number.
        switch (data->DataType) {
        case wShortDate: expr = QStringLiteral("d.getDate()+\"/\"+(d.getMonth()+1)+\"/\"+d.getFullYear()"); break;
        case wLongDate: expr = longDate; break;
        case wFullDateTime: expr = longDate + QStringLiteral("+\" \"+") + hm; break;
        case wTimehhmm: expr = hm; break;
        case wTimehhmmss: expr = hm + QStringLiteral("+\":\"+d.getSeconds()"); break;
        case wDay: expr = QStringLiteral("daynames[d.getDay()]"); break;
        case wMonth: expr = QStringLiteral("monthnames[d.getMonth()]"); break;
        case wLocale: expr = QStringLiteral("d.toLocaleString()"); break;
        }
        s.Add(QStringLiteral("  t=") + expr + QStringLiteral("; setText(") + js(n) + QStringLiteral(", t); }"));
    } else if (cls == QStringLiteral("TQRDropDown")) {
        auto* drop = static_cast<TQRDropDown*>(Control);
        // The heading is the element with the control's name; the content is the one with "Cont"
        // after it.
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){ var h=") + elem(n) + QStringLiteral(", c=") + elem(n + QStringLiteral("Cont")) +
              QStringLiteral("; if(!h||!c) return; var sign;"));
        // The content's own visibility style is the only record of open or closed. It must be
        // "hidden" as an inline style at the start, or the first click would close instead of
        // open. With lm_fromFile the content's address is set at each opening.
        s.Add(QStringLiteral("  if(c.style.visibility==\"hidden\"){ c.style.visibility=\"visible\"; h.innerHTML=") + js(drop->HTMLOpen) +
              QStringLiteral("; sign=1;") +
              (drop->DropDownLoadMethod == lm_fromFile ? QStringLiteral(" c.src=") + js(drop->URLDropdownContent) + QStringLiteral(";") : QString()) +
              QStringLiteral(" } else { c.style.visibility=\"hidden\"; h.innerHTML=") + js(drop->HTMLClosed) + QStringLiteral("; sign=-1; }"));
        s.Add(QStringLiteral("  var below=h.offsetTop+h.offsetHeight; var all=document.getElementsByClassName(\"qrcontrol\");"));
        // Makes room below the heading and takes it away again. With below at 120 and a DropHeight
        // of 80, a control at 200 moves to 280 on opening and passes the same test on closing,
        // which brings it back to 200. The content itself is left out, since it opens in that very
        // space.
        s.Add(QStringLiteral("  for(var i=0;i<all.length;i++){ if(all[i]!==c && all[i].offsetTop>=below) all[i].style.top=(all[i].offsetTop+sign*") +
              num(drop->DropHeight) + QStringLiteral(")+\"px\"; } }"));
        // Puts the closed heading in place without a click, for drop-downs that take their content
        // from a file.
        if (drop->DropDownLoadMethod == lm_fromFile)
            FDropDownsToLoad->Add(QStringLiteral("   ") + elem(n) + QStringLiteral(".innerHTML=") + js(drop->HTMLClosed) + QStringLiteral(";"));
    } else if (cls == QStringLiteral("TQRWebCheckBox")) {
        auto* box = static_cast<TQRWebCheckBox*>(Control);
        // An HTML check box keeps and shows its state by itself, so it needs no script.
        if (box->CheckBoxStyle == cbHtml)
            return;
        const bool text = box->CheckBoxStyle == cbText;
        // Builds the statement that shows one state: a new text for the text style, a background
        // image for the others.
        auto show = [&](bool checked) {
            if (text)
                return QStringLiteral("setText(") + js(n) + QStringLiteral(",") + js(checked ? box->CheckedText : box->Text) + QStringLiteral(");");
            return QStringLiteral("e.style.background=") +
                   js(QStringLiteral("url(") + HtmlUrl(checked ? box->URLCheckedImage : box->URLUnCheckedImage) + QStringLiteral(")")) +
                   QStringLiteral(";");
        };
        s.Add(QStringLiteral("function ") + n + QStringLiteral("Click(){ var e=") + elem(n) + QStringLiteral("; if(!e) return;"));
        // The state lives in the data-checked attribute, which the finder reads as well. An
        // element without the attribute counts as unchecked, so its first click checks it.
        s.Add(QStringLiteral("  if(e.getAttribute(\"data-checked\")==\"checked\"){ ") + show(false) +
              QStringLiteral(" e.setAttribute(\"data-checked\",\"unchecked\"); } else { ") + show(true) +
              QStringLiteral(" e.setAttribute(\"data-checked\",\"checked\"); } }"));
    } else if (cls == QStringLiteral("TQRWebCanvas")) {
        auto* canvas = static_cast<TQRWebCanvas*>(Control);
        TStrings* code = canvas->RenderCode();
        // An empty canvas gets a placeholder drawing. It is added to the control's own RenderCode,
        // so it is still there after the export and a later call finds the list filled.
        if (code->Count() == 0) {
            code->Add(QStringLiteral("function ") + n + QStringLiteral("Draw(){"));
            code->Add(QStringLiteral(" var me=document.getElementById(") + js(n) + QStringLiteral(");"));
            code->Add(QStringLiteral(" if(me){var ctx=me.getContext(\"2d\");ctx.fillStyle=\"#C00000\";ctx.fillText(\"This control needs code\", 15,15);}"));
            code->Add(QStringLiteral("}"));
        }
        for (int i = 0; i < code->Count(); ++i)
            s.Add(code->Get(i));
        // The call is added in every case, so code supplied by the user must define a function of
        // this name.
        FDropDownsToLoad->Add(n + QStringLiteral("Draw();"));
    } else if (cls == QStringLiteral("TQRReportFrame")) {
        auto* frame = static_cast<TQRReportFrame*>(Control);
        // Without AutoLoad the frame is filled by a button's request, if at all, and needs no
        // function of its own.
        if (!frame->AutoLoad)
            return;
        if (missing(frame->RequestURL)) {
            ShowMessage(n + QStringLiteral(" is AutoLoad but has no RequestURL. No code generated."));
            return;
        }
        // The request is a local variable, not the shared xmlhttp, so several frames can load at
        // the same time without taking each other's replies.
        s.Add(QStringLiteral("function ") + n + QStringLiteral("LoadContent(){ CurrentPage=1; var r=newRequest();"));
        s.Add(QStringLiteral("  r.onreadystatechange=function(){ if(r.readyState==4&&r.status==200){ var t=") + elem(n) +
              QStringLiteral("; if(t) t.innerHTML=r.responseText; } };"));
        s.Add(QStringLiteral("  r.open(\"GET\", ") + js(frame->RequestURL) + QStringLiteral(", true); r.setRequestHeader('Content-Type', 'utf8'); r.send(); }"));
        FDropDownsToLoad->Add(n + QStringLiteral("LoadContent();"));
    } else if (cls == QStringLiteral("TQRWebPageSelect")) {
        auto* sel = static_cast<TQRWebPageSelect*>(Control);
        // Leaves quietly, without a message: with no button there is nothing to name the function
        // after, and with no input there is no page number to read.
        if (missing(sel->PageButton()) || missing(sel->PageInput()))
            return;
        const UnicodeString label = js(sel->WebPageLabel());
        const UnicodeString input = js(sel->PageInput());
        // The function bears the name of the button, not of this control, because it is the button
        // that is clicked.
        s.Add(QStringLiteral("function ") + sel->PageButton() + QStringLiteral("Click(){ if(Target_num_pages==0) getDivContents(); if(Target_num_pages==0){ setStatus(") +
              label + QStringLiteral(",\"No pages loaded\"); return; }"));
        // Brings the number into range and corrects the input to match. With 12 pages, "abc" and
        // "0" become 1, and "40" becomes 12 in the next line. Only then is it fit to be an index
        // into plist.
        s.Add(QStringLiteral("  CurrentPage=parseInt(getInputValue(") + input + QStringLiteral(")); if(isNaN(CurrentPage)||CurrentPage<1){ CurrentPage=1; setInputValue(") +
              input + QStringLiteral(",\"1\"); }"));
        s.Add(QStringLiteral("  if(CurrentPage>Target_num_pages){ CurrentPage=Target_num_pages; setInputValue(") + input +
              QStringLiteral(",String(CurrentPage)); } plist[CurrentPage-1].scrollIntoView(); setStatus(") + label +
              QStringLiteral(",\"Page \"+CurrentPage); }"));
    } else if (cls == QStringLiteral("TQRWebPageExtractor")) {
        auto* ex = static_cast<TQRWebPageExtractor*>(Control);
        if (missing(ex->ContentFrame()) || missing(ex->DisplayFrame()) || missing(ex->PageInput())) {
            ShowMessage(n + QStringLiteral(" has frames or input not specified. No code written."));
            return;
        }
        // Hides the source by visibility, which keeps its layout. extractPage depends on that, as
        // it finds the pages by the offsetTop of the hidden elements.
        FDropDownsToLoad->Add(QStringLiteral("   ") + elem(ex->ContentFrame()) + QStringLiteral(".style.visibility=\"hidden\";"));
        // The function takes all names as arguments, so one copy serves every extractor of the
        // export.
        if (!FExtractPageWritten) {
            FExtractPageWritten = true;
            s.Add(QStringLiteral("function extractPage(plabel, pinput, srcframe, targframe){"));
            // Target_Control has to be set before the count, because getDivContents looks for the
            // page markers in that element.
            s.Add(QStringLiteral("  if(Target_num_pages==0){ Target_Control=srcframe; getDivContents(); } if(Target_num_pages==0){ setStatus(plabel,\"No pages loaded\"); return; }"));
            s.Add(QStringLiteral("  CurrentPage=parseInt(getInputValue(pinput)); if(isNaN(CurrentPage)||CurrentPage<1){ CurrentPage=1; setInputValue(pinput,\"1\"); }"));
            s.Add(QStringLiteral("  if(CurrentPage>Target_num_pages){ CurrentPage=Target_num_pages; setInputValue(pinput,String(CurrentPage)); }"));
            // The last page has no following marker: it runs to the end of the content.
            s.Add(QStringLiteral("  var ptop=plist[CurrentPage-1].offsetTop; var pbot=(CurrentPage<Target_num_pages)?plist[CurrentPage].offsetTop:Infinity;"));
            s.Add(QStringLiteral("  var src=document.getElementById(srcframe), dst=document.getElementById(targframe); if(!src||!dst) return;"));
            // Empties the target first, so the page shown before does not remain under the new
            // one.
            s.Add(QStringLiteral("  dst.textContent=\"\"; var all=src.getElementsByTagName(\"div\");"));
            // Copies the div elements that start within the page and moves them up by the page's
            // own top: with markers at 1000 and 2000, a div at 1040 lands at 40 px. One at exactly
            // 2000 belongs to the next page. The source keeps its elements, since clones are
            // added.
            s.Add(QStringLiteral("  for(var i=0;i<all.length;i++){ var t=all[i].offsetTop; if(t>=ptop&&t<pbot){ var c=all[i].cloneNode(true); c.style.top=(t-ptop)+\"px\"; dst.appendChild(c); } }"));
            s.Add(QStringLiteral("  setStatus(plabel,\"Page \"+CurrentPage); }"));
        }
        if (!missing(ex->SelectButton()))
            s.Add(QStringLiteral("function ") + ex->SelectButton() + QStringLiteral("Click(){ extractPage(") + js(ex->PageLabel()) + QStringLiteral(",") +
                  js(ex->PageInput()) + QStringLiteral(",") + js(ex->ContentFrame()) + QStringLiteral(",") + js(ex->DisplayFrame()) + QStringLiteral("); }"));
    } else if (cls == QStringLiteral("TQRWebIndex")) {
        auto* index = static_cast<TQRWebIndex*>(Control);
        if (missing(index->IndexFrame()) || missing(index->ContentFrame()) || missing(index->IndexControl)) {
            ShowMessage(n + QStringLiteral(" is missing frame or button mames. No code generated."));
            return;
        }
        const UnicodeString f = index->IndexFrame();
        // The button is optional. The last argument is false, so building the index leaves the
        // content's scroll position alone.
        if (!missing(index->IndexButton()))
            s.Add(QStringLiteral("function ") + index->IndexButton() + QStringLiteral("Click(){ makeIndex(") + js(index->ContentFrame()) +
                  QStringLiteral(",") + js(f) + QStringLiteral(",") + js(index->IndexControl) + QStringLiteral(",false); }"));
        // The statement doubles as the key for the test below: a second index on the same frame
        // finds it in the list and adds neither a second listener nor a second function.
        const UnicodeString listener = elem(f) + QStringLiteral(".addEventListener(\"click\", ") + f + QStringLiteral("Click);");
        if (FDropDownsToLoad->IndexOf(listener) < 0) {
            FDropDownsToLoad->Add(listener);
            s.Add(QStringLiteral("function ") + f + QStringLiteral("Click(e){ var fr=") + elem(f) + QStringLiteral(", ct=") + elem(index->ContentFrame()) +
                  QStringLiteral("; if(!fr||!ct) return;"));
            // Turns the click from window to list coordinates: at 300 in the window, with the
            // frame's top at 100 and 50 scrolled away, y is 250. getHits also sets selIndex, which
            // the next line needs.
            s.Add(QStringLiteral("  var y=e.clientY-fr.getBoundingClientRect().top+fr.scrollTop; var hit=getHits(fr,y); if(!hit) return;"));
            // Goes from the sorted row to its name, from there to its place in document order, and
            // so to the stored top. A top of "640px" scrolls to 615, which leaves 25 px visible
            // above the entry.
            s.Add(QStringLiteral("  var k=indNames.indexOf(sindNames[selIndex]); if(k>=0) ct.scrollTop=parseInt(indYs[k])-25;"));
            // The row marked before is cleared first, so one row at a time is marked, even when
            // the same one is clicked again.
            s.Add(QStringLiteral("  if(selIndexobj) selIndexobj.style.backgroundColor=\"transparent\"; hit.style.backgroundColor=\"#F0C0C0\"; selIndexobj=hit; }"));
        }
    } else if (cls == QStringLiteral("TQRWebFinder")) {
        auto* finder = static_cast<TQRWebFinder*>(Control);
        const UnicodeString label = js(finder->SearchLabel());
        // The hit list is emptied by setting its length, not by a new array, because the Hilitor
        // made for a search holds this same array and adds its hits to it.
        s.Add(QStringLiteral("var searchHits=[]; var currentHit=0; var currSearchText=\"\";"));
        s.Add(QStringLiteral("function resetSearch(){ searchHits.length=0; currentHit=0; currSearchText=\"\"; setStatus(") + label + QStringLiteral(",\"\"); }"));
        // Goes round in a circle: with three hits, the index runs from 0 to 1 to 2 and back to 0,
        // shown as "hit 1 of 3" to "hit 3 of 3".
        s.Add(QStringLiteral("function gotoNextHit(){ if(searchHits.length==0) return; currentHit=(currentHit+1)%searchHits.length; searchHits[currentHit].scrollIntoView(); setStatus(") +
              label + QStringLiteral(",\"hit \"+(currentHit+1)+\" of \"+searchHits.length); }"));
        if (!missing(finder->SearchButton())) {
            s.Add(QStringLiteral("function ") + finder->SearchButton() + QStringLiteral("Click(){ var hl=new Hilitor(") + js(finder->TargetFrame()) +
                  QStringLiteral(", \"EM\", searchHits); hl.setMatchType(\"open\");"));
            // The whole-word box is optional; without it the search stays at "open", which also
            // finds the text inside words.
            if (!missing(finder->SearchWordCheck())) {
                const UnicodeString w = elem(finder->SearchWordCheck());
                // The two kinds of check box keep their state in different places, the checked
                // property or the data-checked attribute. A name that finds no TQRWebCheckBox is
                // treated as an HTML box.
                auto* check = dynamic_cast<TQRWebCheckBox*>(FindReportControlByName(band, finder->SearchWordCheck()));
                const bool html = !check || check->CheckBoxStyle == cbHtml;
                s.Add(QStringLiteral("  var wc=") + w + QStringLiteral("; if(wc&&") +
                      (html ? QStringLiteral("wc.checked") : QStringLiteral("wc.getAttribute(\"data-checked\")==\"checked\"")) +
                      QStringLiteral(") hl.setMatchType(\"def\");"));
            }
            s.Add(QStringLiteral("  var targ=getInputValue(") + js(finder->SearchInput()) + QStringLiteral("); if(!targ){ setStatus(") + label + QStringLiteral(",") +
                  js(finder->NoTextErrorMsg) + QStringLiteral("); return; }"));
            // Without a next button, the search button takes over its part: a second click with
            // the same text moves to the next hit instead of searching again.
            if (missing(finder->NextButton()))
                s.Add(QStringLiteral("  if(targ==currSearchText&&searchHits.length>0){ gotoNextHit(); return; }"));
            // The old hits must be dropped before apply, which unwraps the former marks and then
            // adds each new one to searchHits. The count is correct only after it returns. The
            // first hit is shown at once, so the next step goes to the second.
            s.Add(QStringLiteral("  currSearchText=targ; searchHits.length=0; currentHit=0; hl.apply(targ); setStatus(") + label +
                  QStringLiteral(",\" found \"+searchHits.length); if(searchHits.length>0) searchHits[0].scrollIntoView(); }"));
        }
        if (!missing(finder->NextButton())) {
            const UnicodeString nb = finder->NextButton();
            s.Add(QStringLiteral("function ") + nb + QStringLiteral("MouseEnter(){ setStatus(") + label + QStringLiteral(",\"Move to search text\"); }"));
            s.Add(QStringLiteral("function ") + nb + QStringLiteral("MouseLeave(){ setStatus(") + label + QStringLiteral(",\"\"); }"));
            s.Add(QStringLiteral("function ") + nb + QStringLiteral("Click(){ gotoNextHit(); }"));
        }
    }
}
