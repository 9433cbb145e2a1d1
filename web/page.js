// The page around a demo: the canvas, what the program prints, and how it
// ended. Each page sets demoName before loading this; ?model=FILE has
// tumblebox import FILE (fetched beside the page) instead of its own model.
(function () {
  "use strict";
  var status = document.getElementById("status");
  var output = document.getElementById("output");
  var canvas = document.getElementById("canvas");
  function show(line) { output.textContent += line + "\n"; }
  function say(text) { status.textContent = text; }

  var model = new URLSearchParams(location.search).get("model");
  window.Module = {
    canvas: canvas,
    print: show,
    printErr: show,
    preRun: [function () {
      if (!model) return;
      Module.addRunDependency("model");
      FS.mkdir("/override");
      fetch(model).then(function (reply) {
        if (!reply.ok) throw new Error(reply.status);
        return reply.arrayBuffer();
      }).then(function (bytes) {
        FS.writeFile("/override/pinchos.3ds", new Uint8Array(bytes));
      }, function () {
        FS.writeFile("/override/missing", "");
      }).then(function () { Module.removeRunDependency("model"); });
    }],
    onRuntimeInitialized: function () {
      say(demoName + " is running: click the picture if the keys do nothing.");
      document.body.dataset.state = "running";
    },
    onExit: function (code) {
      say(demoName + " has ended (exit status " + code + ").");
      document.body.dataset.state = "ended";
      document.body.dataset.exitStatus = String(code);
    },
    onAbort: function (what) {
      say(demoName + " stopped with an error: " + what);
      document.body.dataset.state = "aborted";
    },
  };
  // Keys belong to the demo, not to the page's scrolling.
  window.addEventListener("keydown", function (event) {
    if (["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", " "].indexOf(event.key) >= 0) event.preventDefault();
  });
  say("Loading " + demoName + "…");
  var script = document.createElement("script");
  script.src = demoName + ".js";
  document.body.appendChild(script);
})();
