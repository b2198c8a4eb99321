// A clock. Set the paper's script interval to 10 seconds ("Script ...") and
// the paper's text becomes the time, rewritten on every run.
var m = new Memo();

function two(n) {
    return (n < 10 ? "0" : "") + n;
}

var now = new Date();
m.text = two(now.getHours()) + ":" + two(now.getMinutes()) + "\r\n" +
    now.getFullYear() + "/" + two(now.getMonth() + 1) + "/" + two(now.getDate());
