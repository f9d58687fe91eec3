// Reads exported HTML pages as a browser does: one headless Chromium run loads every page in a
// frame of a small harness page, which writes what each page's DOM holds as JSON into itself;
// the dumped harness gives that JSON back, and the run's error output names every uncaught
// script error of any page.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace htmltest {

// The path of a program, or empty when it is not installed.
inline QString Tool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

// What the browser made of the pages.
struct BrowserRun {
    QJsonArray pages;        // one object per page, in the order given (see kSummary)
    QStringList uncaught;    // console lines holding "Uncaught"
    QString dom;             // the harness as dumped
    bool ran = false;
};

// The summary script: per frame its character set, title, every element with an ID (tag,
// class, data-cont, top, left, text), every link, rule and picture (with whether it decoded),
// the page's extra result text (#testresult) and the body's onload attribute.
inline const char* kSummary = R"JS(
function summary(doc){
  var s={charset:doc.characterSet,title:doc.title,ids:[],links:[],hrs:[],imgs:[],anchors:[],
         onload:doc.body?doc.body.getAttribute('onload'):null,result:''};
  var all=doc.querySelectorAll('[id]');
  for(var i=0;i<all.length;i++){var e=all[i];
    s.ids.push({id:e.id,tag:e.tagName,cls:e.className||'',cont:e.getAttribute('data-cont')||'',
      top:e.style.top,left:e.style.left,text:e.textContent.replace(/^\n+|\n+$/g,'')});}
  var a=doc.querySelectorAll('a');
  for(var i=0;i<a.length;i++){ if(a[i].getAttribute('href')!==null) s.links.push(a[i].getAttribute('href'));
    else s.anchors.push(a[i].getAttribute('name')); }
  var h=doc.querySelectorAll('hr');
  for(var i=0;i<h.length;i++) s.hrs.push({top:h[i].parentNode.style.top,width:h[i].getAttribute('width')});
  var m=doc.querySelectorAll('img');
  for(var i=0;i<m.length;i++) s.imgs.push({src:m[i].getAttribute('src'),w:m[i].naturalWidth,h:m[i].naturalHeight});
  var r=doc.getElementById('testresult'); if(r) s.result=r.textContent;
  return s;
}
window.onload=function(){
  var f=document.querySelectorAll('iframe'),out=[];
  for(var i=0;i<f.length;i++){ try{out.push(summary(f[i].contentDocument));}catch(e){out.push({error:String(e)});} }
  document.getElementById('out').textContent=JSON.stringify(out);
};
)JS";

// Loads the pages in one browser run. Skips (returns ran false) when Chromium is missing. A
// test may give its own summary script: a `summary(doc)` function and the same window.onload.
inline BrowserRun LoadPages(const QStringList& pages, const QString& harnessFolder, const char* summaryScript = kSummary)
{
    BrowserRun run;
    const QString chromium = Tool(QStringLiteral("chromium-headless-shell"));
    if (chromium.isEmpty())
        return run;
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>") +
                   QString::fromUtf8(summaryScript) + QStringLiteral("</script></head><body><pre id=\"out\"></pre>");
    for (const QString& page : pages)
        html += QStringLiteral("<iframe src=\"file://%1\"></iframe>").arg(QFileInfo(page).absoluteFilePath());
    html += QStringLiteral("</body></html>");
    const QString harness = harnessFolder + QStringLiteral("/harness.html");
    QFile f(harness);
    if (!f.open(QIODevice::WriteOnly))
        return run;
    f.write(html.toUtf8());
    f.close();
    QProcess p;
    p.start(chromium, {QStringLiteral("--no-sandbox"), QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
                       QStringLiteral("--allow-file-access-from-files"), QStringLiteral("--dump-dom"),
                       QStringLiteral("file://") + harness});
    if (!p.waitForStarted(-1))
        return run;
    p.waitForFinished(-1);
    run.ran = true;
    run.dom = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList errors = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'));
    for (const QString& line : errors)
        if (line.contains(QStringLiteral("CONSOLE")) && line.contains(QStringLiteral("Uncaught")))
            run.uncaught << line;
    const qsizetype start = run.dom.indexOf(QStringLiteral("<pre id=\"out\">"));
    const qsizetype end = run.dom.indexOf(QStringLiteral("</pre>"), start);
    if (start >= 0 && end > start) {
        QString json = run.dom.mid(start + 14, end - start - 14);
        json.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        run.pages = QJsonDocument::fromJson(json.toUtf8()).array();
    }
    return run;
}

} // namespace htmltest
