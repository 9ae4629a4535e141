// The page around the show: the canvas fitted to the window, the music fetched and decoded
// by Web Audio, the start button (browsers play no sound before a click), and where the show
// hands its shots and its report: with ?report=PATH they are posted to the page's server
// (PATH/shot?t=TIME&w=W&h=H with the RGBA bytes, PATH/done with the report), and the report
// is logged to the console in any case.
// The page's names stay inside this function: show.js declares globals of its own.
window.Module = (function () {
'use strict';

const canvas = document.getElementById('canvas');
const startButton = document.getElementById('start');
const statusLine = document.getElementById('status');
const reportPath = new URLSearchParams(window.location.search).get('report');

function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.max(1, Math.round(window.innerWidth * ratio));
  canvas.height = Math.max(1, Math.round(window.innerHeight * ratio));
}
window.addEventListener('resize', fitCanvas);
fitCanvas();

// The show reads Module.brimselMusic (runtime/platform/web/WebAudio.cpp).
const music = { context: null, buffer: null, failed: false, started: false };

function post(path, body) {
  return fetch(reportPath + path, { method: 'POST', body: body });
}

function loadMusic() {
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) {
    music.failed = true;
    music.started = true;
    return;
  }
  music.context = new AudioContextClass({ latencyHint: 'playback' });
  fetch('music.ogg')
    .then((response) => {
      if (!response.ok) {
        throw new Error('music.ogg: ' + response.status);
      }
      return response.arrayBuffer();
    })
    .then((bytes) => music.context.decodeAudioData(bytes))
    .then((buffer) => { music.buffer = buffer; })
    .catch((error) => {
      console.error('brimsel: the music does not play: ' + error);
      music.failed = true;
    });
  // The show starts at the viewer's click, also where the browser would let the page play
  // unasked: the click is when the viewer is ready to watch.
  startButton.style.display = 'block';
  startButton.addEventListener('click', () => {
    music.context.resume();
    music.started = true;
    startButton.style.display = 'none';
    canvas.focus();
  });
}
loadMusic();

return {
  canvas: canvas,
  brimselMusic: music,
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onStatus: (text) => { statusLine.textContent = text; },
  onShot: (time, width, height, rgba) => {
    if (reportPath) {
      post('/shot?t=' + time + '&w=' + width + '&h=' + height, rgba);
    }
  },
  onReport: (json) => {
    console.log('brimsel report: ' + json);
    if (reportPath) {
      post('/done', json);
    }
  },
};
})();
