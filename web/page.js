// The page around a demo: it checks for WebGL, fetches the demo's files
// itself with a progress bar, hands them to Emscripten's module, and shows
// what the program prints and how it ended. Each page sets demoName and
// demoFiles (each file's size in bytes, as served uncompressed) before
// loading this; ?model=FILE has tumblebox import FILE (fetched beside the
// page) instead of its own model. On a touch screen it shows the page's
// #touch-controls, buttons that type the demo's keys.
(function () {
  "use strict";
  var status = document.getElementById("status");
  var output = document.getElementById("output");
  var canvas = document.getElementById("canvas");
  var progress = document.getElementById("progress");
  var controls = document.getElementById("touch-controls");
  var kilobyte = 1000;

  // Emscripten's runtime notes (its GL emulation's warnings, SDL_Quit being
  // ignored, how it fetched the wasm) are for a developer: the console's.
  var RUNTIME_NOTES = [/^WARNING: /i, /^SDL_Quit called \(and ignored\)$/, /^GL_INVALID_ENUM/, /^SDL event queue full/,
                       /^exiting due to exception: /, /^Aborted\(/, /^wasm streaming compile failed: /,
                       /^failed to asynchronously prepare wasm: /, /^falling back to ArrayBuffer instantiation$/];
  function isRuntimeNote(line) {
    return RUNTIME_NOTES.some(function (pattern) { return pattern.test(line); });
  }
  function show(line) {
    if (isRuntimeNote(line)) console.warn(line);
    else output.textContent += line + "\n";
  }
  function say(text, state) {
    status.textContent = text;
    if (state) document.body.dataset.state = state;
  }

  // Emscripten's GL emulation draws on WebGL 1; asked of a canvas of its
  // own, so that the demo's canvas keeps the context attributes SDL asks for.
  function hasWebGL() {
    try {
      var probe = window.WebGLRenderingContext && document.createElement("canvas").getContext("webgl");
      var lose = probe && probe.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();  // the probe's context is not kept
      return !!probe;
    } catch (error) {
      return false;
    }
  }

  // The model given in the address, under its own name (never a path), or null.
  function givenModelName(model) {
    var name = model.split(/[\\/]/).pop();
    return name && name !== "." && name !== ".." ? name : "model";
  }

  // Fetches every file in demoFiles at once, moving the bar as bytes come;
  // resolves to {name: ArrayBuffer}.
  function fetchFiles(files) {
    var names = Object.keys(files);
    var total = names.reduce(function (sum, name) { return sum + files[name]; }, 0);
    var received = 0;
    progress.max = total;
    progress.value = 0;
    progress.hidden = false;
    function moved(bytes) {
      received += bytes;
      progress.value = Math.min(received, total);
      say("Loading " + demoName + "… " + Math.round(received / kilobyte) + " of " + Math.round(total / kilobyte) + " kB");
    }
    function fetchOne(name) {
      return fetch(name).then(function (reply) {
        if (!reply.ok) throw new Error(name + " gave HTTP " + reply.status);
        if (!reply.body || !reply.body.getReader) {
          return reply.arrayBuffer().then(function (bytes) { moved(bytes.byteLength); return bytes; });
        }
        var reader = reply.body.getReader();
        var pieces = [];
        function readOn() {
          return reader.read().then(function (piece) {
            if (piece.done) return new Blob(pieces).arrayBuffer();
            pieces.push(piece.value);
            moved(piece.value.byteLength);
            return readOn();
          });
        }
        return readOn();
      });
    }
    moved(0);
    return Promise.all(names.map(fetchOne)).then(function (buffers) {
      progress.hidden = true;
      var byName = {};
      names.forEach(function (name, at) { byName[name] = buffers[at]; });
      return byName;
    });
  }

  function startModule(fetched) {
    var model = new URLSearchParams(location.search).get("model");
    var modelName = model === null ? null : givenModelName(model);
    window.Module = {
      canvas: canvas,
      print: show,
      printErr: show,
      wasmBinary: fetched[demoName + ".wasm"],
      getPreloadedPackage: function (name) { return fetched[name] || null; },
      // The model given in the address: the program imports it by its own
      // name, which /override/model-name holds; a failed fetch leaves that
      // name without a file, and the program's message names it.
      preRun: [function () {
        if (modelName === null) return;
        Module.addRunDependency("model");
        FS.mkdir("/override");
        FS.writeFile("/override/model-name", modelName);
        fetch(model).then(function (reply) {
          if (!reply.ok) throw new Error(reply.status);
          return reply.arrayBuffer();
        }).then(function (bytes) {
          FS.writeFile("/" + modelName, new Uint8Array(bytes));
        }, function () {}).then(function () { Module.removeRunDependency("model"); });
      }],
      onRuntimeInitialized: function () { say("Starting " + demoName + "…", "starting"); },
      // Called by the frame loop (web/frame_loop.cpp) after its first frame.
      onFirstFrame: function () {
        document.body.dataset.firstFrameMs = String(Math.round(performance.now()));
        enableControls(true);
        say(demoName + " is running: " + (controlsShown() ? "the buttons under the picture are its keys."
                                                            : "click the picture if the keys do nothing."), "running");
      },
      onExit: function (code) {
        enableControls(false);
        say(demoName + " has ended (exit status " + code + ").", "ended");
        document.body.dataset.exitStatus = String(code);
      },
      onAbort: function (what) {
        enableControls(false);
        say(demoName + " stopped with an error: " + what, "aborted");
      },
    };
    var script = document.createElement("script");
    // The script as fetched: run where it stands, it finds the rest in Module.
    script.textContent = new TextDecoder().decode(fetched[demoName + ".js"]);
    document.body.appendChild(script);
  }

  // The keys the controls type, as a keyboard's events name them.
  var KEYS = {
    " ": {code: "Space", keyCode: 32},
    ArrowUp: {code: "ArrowUp", keyCode: 38},
    ArrowDown: {code: "ArrowDown", keyCode: 40},
    ArrowLeft: {code: "ArrowLeft", keyCode: 37},
    ArrowRight: {code: "ArrowRight", keyCode: 39},
    Escape: {code: "Escape", keyCode: 27},
  };
  // The keyboard's own event, sent where a key typed with the picture focused
  // goes: Emscripten's SDL hears it on the document, as it bubbles up from
  // the canvas, and cannot tell it from a typed one.
  function sendKey(type, key) {
    var named = KEYS[key];
    var event = new KeyboardEvent(type, {key: key, code: named.code, keyCode: named.keyCode, which: named.keyCode,
                                         bubbles: true, cancelable: true});
    // SDL reads keyCode, which not every browser takes from the event's init.
    if (event.keyCode !== named.keyCode) {
      Object.defineProperty(event, "keyCode", {value: named.keyCode});
      Object.defineProperty(event, "which", {value: named.keyCode});
    }
    canvas.dispatchEvent(event);
  }

  // One button of the controls: a key-down when the first finger lands on
  // it, and one key-up when the last one lifts, slides off or is taken by
  // the browser, as a held key without repeat.
  function bindControl(button) {
    var key = button.dataset.key;
    var fingers = {};
    var held = 0;
    function press(event) {
      if (button.disabled || (event.pointerType === "mouse" && event.button !== 0)) return;
      event.preventDefault();
      // A touch belongs to the element it began on until it lifts; let go of
      // it, so that the finger sliding off is seen.
      if (button.hasPointerCapture(event.pointerId)) button.releasePointerCapture(event.pointerId);
      if (fingers[event.pointerId]) return;
      fingers[event.pointerId] = true;
      if (++held === 1) {
        button.classList.add("held");
        sendKey("keydown", key);
      }
    }
    function release(event) {
      if (!fingers[event.pointerId]) return;
      delete fingers[event.pointerId];
      if (--held === 0) {
        button.classList.remove("held");
        sendKey("keyup", key);
      }
    }
    button.addEventListener("pointerdown", press);
    ["pointerup", "pointercancel", "pointerleave"].forEach(function (type) { button.addEventListener(type, release); });
    // A long press is a held key, not a menu.
    button.addEventListener("contextmenu", function (event) { event.preventDefault(); });
  }

  function controlsShown() { return !!controls && !controls.hidden; }
  function enableControls(enabled) {
    if (!controls) return;
    Array.prototype.forEach.call(controls.querySelectorAll("button"), function (button) { button.disabled = !enabled; });
  }
  function showControls() { if (controls) controls.hidden = false; }
  if (controls) {
    Array.prototype.forEach.call(controls.querySelectorAll("button[data-key]"), bindControl);
    enableControls(false);
    if (navigator.maxTouchPoints > 0 || "ontouchstart" in window) showControls();
    // A screen that reports no touch until it is touched.
    window.addEventListener("pointerdown", function (event) { if (event.pointerType === "touch") showControls(); });
  }

  // Keys belong to the demo, not to the page's scrolling.
  window.addEventListener("keydown", function (event) {
    if (["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", " "].indexOf(event.key) >= 0) event.preventDefault();
  });
  if (!hasWebGL()) {
    say(demoName + " cannot run here: this browser gives no WebGL, which the demo draws with." +
        " Turn on WebGL (or hardware acceleration) in the browser's settings, or try another browser.", "no-webgl");
    if (controls) controls.remove();  // nothing to drive
    controls = null;
    return;
  }
  fetchFiles(demoFiles).then(startModule, function (error) {
    progress.hidden = true;
    say(demoName + " could not be loaded: " + error.message + ".", "failed");
  });
})();
