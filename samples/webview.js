// Pages in place of the text. The script button shows the script reference
// (in the docs folder beside the samples folder) in the HTML view; "Configure script" shows a
// web page in the web view instead, after asking whether this script may
// connect to the Internet. "reset to TEXT mode" in the paper menu brings the
// text back.
var m = new Memo();

if (arguments[0] == "-button -configure")
    m.ShowAsHtmlOnIE("https://www.example.com/");
else
    m.ShowAsHtml("../docs/script-reference.html");
