// The live preview: edits re-render through POST /api/render, saves go through PUT, and changes
// on disk arrive as server-sent events.
"use strict";

const $ = (id) => document.getElementById(id);
const DEBOUNCE_MS = 200;
// Names this page's renders, so that the server answers with the images it drew for this page before
// wherever their drawing did not change.
const PAGE_ID = Math.random().toString(36).slice(2) + Date.now().toString(36);

const page = {
  activities: [],
  current: null,      // the activity's id
  detail: null,       // GET /api/activities/{id}
  editors: {},        // file name -> { editor, saved, section }
  now: null,          // seconds since 1970, as the slider says
  givenNow: null,     // activity.json's now (or the server's clock when it gives none)
  timer: 0,
  sequence: 0,
  shown: 0,
  lastRender: null,   // { requested, shown } in performance.now() milliseconds
  replay: null,       // GET /api/activities/{id}/replay, when the folder has pushes/
  replayPushes: {},   // each push's text by its path
  replayErrors: [],   // the pushes that do not read
  replayFailure: null, // why the replay cannot be read (the schedule, say), when it cannot
  pushesFolder: null,
  schedule: null,     // pushes/schedule.json as the replay read it
  replaySequence: 0,
  replayAnswered: 0,
  frameIndex: 0,      // the replay's frame in view
};
// For tests and the curious: how long the last render took from request to drawn images.
window.velmoriaPreview = page;

function setStatus(text) { $("status").textContent = text; }

function iso(seconds) { return new Date(seconds * 1000).toISOString().replace(".000Z", "Z"); }

async function api(path, options = {}) {
  const response = await fetch(path, options);
  const body = await response.json().catch(() => ({ ok: false, error: `${response.status} ${response.statusText}` }));
  if (!response.ok && body.ok !== false) body.ok = false;
  body.status = response.status;
  return body;
}

function dirtyFiles() {
  return Object.entries(page.editors).filter(([, e]) => e.editor.value !== e.saved).map(([name]) => name);
}

function markDirty() {
  const dirty = dirtyFiles();
  for (const [name, e] of Object.entries(page.editors)) e.marker.hidden = !dirty.includes(name);
  document.title = (dirty.length ? "● " : "") + `${page.current || ""} · velmoria-live preview`;
  $("saveAll") && ($("saveAll").disabled = !dirty.length || page.detail.readOnly);
}

// ---- activities ----

async function loadActivities() {
  const list = await api("/api/activities");
  if (!list.ok) return setStatus(list.error);
  page.activities = list.activities;
  const nav = $("activities");
  nav.replaceChildren();
  for (const a of list.activities) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "activity" + (a.ok ? "" : " failing");
    b.dataset.id = a.id;
    b.textContent = a.id;
    b.title = a.folder + (a.ok ? "" : " (does not check)");
    b.setAttribute("aria-current", String(a.id === page.current));
    b.addEventListener("click", () => choose(a.id));
    nav.append(b);
  }
}

async function choose(id) {
  if (id !== page.current && dirtyFiles().length && !confirm("Leave unsaved edits?")) return;
  const fromHash = new URLSearchParams(location.hash.slice(1));
  fromHash.set("activity", id);
  history.replaceState(null, "", "#" + fromHash.toString());
  page.current = id;
  for (const b of document.querySelectorAll("#activities button"))
    b.setAttribute("aria-current", String(b.dataset.id === id));
  const detail = await api(`/api/activities/${encodeURIComponent(id)}`);
  if (!detail.ok) return setStatus(detail.error);
  page.detail = detail;
  buildEditors(detail);
  const t = detail.timeline;
  page.givenNow = t ? Date.parse(t.from) / 1000 : Date.now() / 1000;
  page.now = page.givenNow;
  page.replay = null;
  setTimeline(t);
  markDirty();
  await setupReplay(detail);
  renderNow();
}

// ---- replay ----

const SCHEDULE = "pushes/schedule.json";

async function setupReplay(detail) {
  page.replay = null;
  page.replayPushes = {};
  page.replayErrors = [];
  page.replayFailure = null;
  page.pushesFolder = null;
  page.schedule = null;
  $("replay").hidden = !detail.replay;
  $("replayOn").checked = false;
  if (!detail.replay) return;
  await loadReplay(true);
}

// Reads the replay (again after a save or a change in pushes/); the frame in view stays in view while the
// replay still has it, at its time now.
async function loadReplay(first) {
  const id = page.current;
  const asked = ++page.replaySequence;
  const answer = await api(`/api/activities/${encodeURIComponent(id)}/replay`);
  // A later read (a save, then the change event it causes) has the newer files.
  if (id !== page.current || asked < page.replayAnswered) return;
  page.replayAnswered = asked;
  page.pushesFolder = answer.pushesFolder || null;
  page.schedule = answer.schedule || null;
  page.replayFailure = answer.ok ? null : answer.error;
  syncReplayFiles(answer);
  if (!answer.ok) {
    page.replay = null;
    $("replayLabel").textContent = answer.error;
    $("replayWarnings").replaceChildren();
    $("replayAlert").replaceChildren();
    $("replayAnnounce").hidden = true;
    setTimeline(page.timeline);
    showFramePush();
    return;
  }
  const keep = page.frameIndex;
  page.replay = answer.replay;
  page.replayPushes = answer.pushes || {};
  page.replayErrors = answer.errors || [];
  const frames = page.replay.frames;
  if (!first && keep < frames.length) {
    page.frameIndex = keep;
    if (frameAt(page.now) !== keep) page.now = Date.parse(frames[keep].at) / 1000;
  } else {
    page.frameIndex = frameAt(page.now);
  }
  setTimeline(page.timeline);
  showReplayFrame();
}

// A file of pushes/ as the server's PUT names it ("pushes/01-five.json"); null for any other path.
function pushName(path) {
  const folder = page.pushesFolder;
  return folder && path.startsWith(folder + "/") ? "pushes/" + path.slice(folder.length + 1) : null;
}

// An editor for each push the replay reads and for the schedule; a saved text replaces the editor's only
// while it holds no unsaved edits.
function syncReplayFiles(answer) {
  const files = {};
  for (const [path, text] of Object.entries(answer.pushes || {})) {
    const name = pushName(path);
    if (name) files[name] = [text, (answer.versions || {})[path] || null];
  }
  if (answer.schedule) files[SCHEDULE] = [answer.schedule.text, answer.schedule.version];
  for (const [name, [text, version]] of Object.entries(files)) {
    const e = page.editors[name];
    if (!e) {
      const made = makeEditor(name, text, version);
      made.section.hidden = true;
      ($(name === SCHEDULE ? "scheduleEditors" : "pushEditors") || $("editors")).append(made.section);
      if (name === SCHEDULE) {
        made.section.id = "scheduleEditor";
        made.editor.textarea.id = "text-schedule";
      }
      page.editors[name] = made;
      continue;
    }
    if (text === e.saved && version === e.version) continue;
    if (e.editor.value === e.saved) {
      e.editor.value = text;
      e.saved = text;
      e.version = version;
    } else if (text !== e.saved) {
      e.notice.hidden = false;
      e.notice.textContent = `${name} changed on disk; your unsaved edits are kept (saving shows both versions)`;
    }
  }
  markDirty();
}

// The frame the phone shows at a time: the last one that began by then.
function frameAt(now) {
  let index = 0;
  page.replay.frames.forEach((f, i) => { if (Date.parse(f.at) / 1000 <= now) index = i; });
  return index;
}

function replayFrame() {
  if (!page.replay || !$("replayOn").checked || !page.replay.frames.length) return null;
  return page.replay.frames[page.frameIndex];
}

// The time slider is the replay's one time control: moving it shows the frame at its time.
function timeMoved() {
  showTime();
  if (!page.replay || !$("replayOn").checked) return;
  page.frameIndex = frameAt(page.now);
  showReplayFrame();
}

function showReplayFrame() {
  const f = page.replay && page.replay.frames[page.frameIndex];
  if (!f) return;
  const flags = [f.phase, f.stale ? "stale" : ""].filter(Boolean).join(", ");
  $("replayLabel").textContent = `frame ${f.frame} of ${page.replay.frames.length}: ${f.at} ${f.event} (${flags})`;
  $("replayWarnings").replaceChildren(...f.warnings.map((w) => Object.assign(document.createElement("li"), { textContent: w })));
  showArrivals(f);
  showFramePush();
}

// The pushes that arrive with a frame, with their alerts: an alert is how the phone announces an update.
function showArrivals(f) {
  const sources = [...new Set(page.replay.events.filter((e) => e.frame === f.frame && e.source in page.replayPushes).map((e) => e.source))];
  const lines = [];
  for (const source of sources) {
    let aps = null;
    try { aps = JSON.parse(page.replayPushes[source]).aps; } catch (err) { aps = null; }
    const alert = aps && aps.alert;
    const name = source.split("/").pop();
    if (!alert) { lines.push(`${name}: no alert`); continue; }
    if (typeof alert !== "object") { lines.push(`${name}: alert ${JSON.stringify(alert)} (not the title, body and sound a Live Activity alert has)`); continue; }
    const text = (v) => (v === undefined ? "none" : typeof v === "string" ? `“${v}”` : JSON.stringify(v));
    lines.push(`${name}: alert title ${text(alert.title)}, body ${text(alert.body)}, sound ${text(alert.sound)}`);
  }
  const box = $("replayAlert");
  box.replaceChildren(...lines.map((t) => Object.assign(document.createElement("li"), { textContent: t })));
  $("replayAnnounce").hidden = !sources.some((s) => /"alert"\s*:/.test(page.replayPushes[s]));
}

// The push file a frame is edited through: the push whose content it shows, or one it dropped because it
// does not read (that is the one to mend); null for the starting state, which state.json holds.
function frameFile(f) {
  const unreadable = new Set(page.replayErrors.map((e) => e.file));
  const dropped = page.replay.events.find((e) => e.frame === f.frame && e.kind === "dropped" && unreadable.has(e.source));
  const source = dropped ? dropped.source : f.content;
  return source in page.replayPushes ? pushName(source) : null;
}

// With the replay on, the editors show the frame's push (or state.json for the starting state) and the
// schedule, in place of the state editor.
function showFramePush() {
  const on = $("replayOn").checked;
  const f = page.replay && page.replay.frames[page.frameIndex];
  const name = on && f ? frameFile(f) : null;
  const starting = on && f && !name && pushName(f.content) === null;
  for (const [n, e] of Object.entries(page.editors)) {
    if (n === SCHEDULE) e.section.hidden = !on;
    else if (n.startsWith("pushes/")) e.section.hidden = n !== name;
    else if (n === "state.json" || n === "push.json") {
      e.section.hidden = Boolean(on && f && !starting);
      e.label.textContent = starting ? `${n} (frame ${f.frame}: the starting state)` : n;
    }
  }
  if ($("noSchedule")) $("noSchedule").hidden = !on || SCHEDULE in page.editors || !page.pushesFolder;
  if (!name) return;
  // The ids go with the editor in view.
  for (const [n, e] of Object.entries(page.editors)) {
    if (!n.startsWith("pushes/") || n === SCHEDULE) continue;
    e.section.id = n === name ? "frameEditor" : "";
    e.editor.textarea.id = n === name ? "text-frame" : "";
  }
  const e = page.editors[name];
  e.label.textContent = `${name} (frame ${f.frame})`;
  e.editor.textarea.setAttribute("aria-label", e.label.textContent);
}

// What keeps a replay frame from being drawn: the schedule or a saved push that does not read.
function replayProblem(frame) {
  if (!$("replayOn").checked) return null;
  if (page.replayFailure !== null) {
    const err = scheduleError(page.replayFailure);
    return err ? { ok: false, errors: [err] } : { ok: false, error: page.replayFailure };
  }
  const name = frame && frameFile(frame);
  const e = name && page.editors[name];
  if (!e || e.editor.value !== e.saved) return null;
  const errors = page.replayErrors.filter((err) => pushName(err.file) === name);
  return errors.length ? { ok: false, errors } : null;
}

// The replay's refusal of the schedule as an error of its editor: "FILE:LINE:COLUMN: syntax error: …" or
// "FILE: [1].arrives: …".
function scheduleError(problem) {
  const s = page.schedule;
  if (!s || !problem.startsWith(s.file + ":")) return null;
  const rest = problem.slice(s.file.length + 1).trimStart();
  const at = /^(\d+):(\d+): (.*)$/s.exec(rest);
  if (at) {
    const syntax = at[3].startsWith("syntax error: ");
    return { file: s.file, line: Number(at[1]), column: Number(at[2]), path: "", kind: syntax ? "syntaxError" : "dataCorrupted",
      message: syntax ? at[3].slice("syntax error: ".length) : at[3] };
  }
  const entry = /^(\[\d+\](?:\.\w+)?): (.*)$/s.exec(rest);
  return { file: s.file, line: 0, path: entry ? entry[1] : "", kind: "dataCorrupted", message: entry ? entry[2] : rest };
}

// What the phone shows of a frame that the extension does not draw.
function hideForReplay(frame) {
  const note = (text) => Object.assign(document.createElement("span"), { textContent: text, className: "muted" });
  const island = ["compactBox", "compactLeadingBox", "compactTrailingBox", "minimalBox", "expandedBox"];
  if (!frame.lockScreen) for (const id of ["lockScreenBox", ...island]) $(id).replaceChildren(note("dismissed: nothing shown"));
  else if (!frame.dynamicIsland) for (const id of island) $(id).replaceChildren(note("ended: not in the Dynamic Island"));
}

// One file's editor: its heading with the unsaved mark, the text, and its error, notice and conflict.
function makeEditor(name, text, version) {
  const section = document.createElement("section");
  section.className = "editor";
  section.dataset.file = name;
  const h = document.createElement("h2");
  const label = document.createElement("span");
  label.textContent = name;
  const marker = document.createElement("span");
  marker.className = "dirty";
  marker.textContent = "●";
  marker.title = "unsaved";
  marker.hidden = true;
  h.append(label, marker);
  const code = document.createElement("div");
  const error = document.createElement("p");
  error.className = "error";
  error.hidden = true;
  const notice = document.createElement("p");
  notice.className = "notice";
  notice.hidden = true;
  const conflict = document.createElement("div");
  conflict.className = "conflict";
  conflict.hidden = true;
  section.append(h, code, error, notice, conflict);
  const editor = new JsonEditor.Editor(code, () => { markDirty(); scheduleRender(); });
  editor.textarea.setAttribute("aria-label", name);
  editor.value = text;
  // The version the text was loaded as: a save names it, so that a change made on disk since is not
  // saved over unseen.
  return { editor, saved: text, version, marker, error, notice, conflict, section, label };
}

function buildEditors(detail) {
  const box = $("editors");
  box.replaceChildren();
  page.editors = {};
  const names = ["attributes.json", detail.stateFile, "activity.json"].filter((n) => n in detail.files);
  for (const name of names) {
    const e = makeEditor(name, detail.files[name], (detail.versions || {})[name] || null);
    e.editor.textarea.id = "text-" + name.replace(".json", "");
    if (name === names[0]) {
      const save = document.createElement("button");
      save.id = "saveAll";
      save.type = "button";
      save.textContent = detail.readOnly ? "read-only" : "Save (Ctrl-S)";
      save.addEventListener("click", saveAll);
      e.section.querySelector("h2").append(save);
    }
    box.append(e.section);
    page.editors[name] = e;
    if (name !== detail.stateFile || !detail.replay) continue;
    // A folder of pushes: the frame's push and the schedule go after the state.
    const pushes = Object.assign(document.createElement("div"), { id: "pushEditors" });
    const schedule = Object.assign(document.createElement("div"), { id: "scheduleEditors" });
    const none = Object.assign(document.createElement("p"), { id: "noSchedule", hidden: true,
      textContent: "no pushes/schedule.json: each push arrives at its aps.timestamp, in name order" });
    schedule.append(none);
    box.append(pushes, schedule);
  }
}

// ---- time ----

function setTimeline(t) {
  const slider = $("slider");
  page.timeline = t;
  if (!t) return showTime();
  let from = Date.parse(t.from) / 1000;
  let to = Math.max(Date.parse(t.to) / 1000, from + 1);
  if (page.replay) {
    // The slider spans the replay too, from the start to the last frame.
    from = Math.min(from, Date.parse(page.replay.from) / 1000);
    to = Math.max(to, Date.parse(page.replay.to) / 1000);
  }
  slider.min = String(from);
  slider.max = String(to);
  if (page.now < from || page.now > to) page.now = Math.min(Math.max(page.now, from), to);
  slider.value = String(page.now);
  const marks = $("marks");
  marks.replaceChildren();
  const place = (at, cls, title) => {
    if (!(at >= from && at <= to)) return;
    const m = document.createElement("div");
    m.className = "mark " + cls;
    m.style.left = `${((at - from) / (to - from)) * 100}%`;
    m.title = `${zoned(at)}: ${title}`;
    m.setAttribute("role", "listitem");
    m.setAttribute("aria-label", m.title);
    marks.append(m);
  };
  for (const instant of t.instants) place(Date.parse(instant.at) / 1000, "selection", `main ${instant.main || "none"}`);
  for (const [at, kind, title] of dateMarks()) place(at, kind, title);
  if (page.givenNow !== null) place(page.givenNow, "given", "now as given");
  showTime();
}

// A time as the chosen zone's wall clock, in ISO 8601 with its offset; UTC (or a zone this browser
// does not know) as "…Z".
function zoned(seconds) {
  const zone = $("timeZone").value.trim() || "UTC";
  let parts;
  try {
    parts = new Intl.DateTimeFormat("en-US", { timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit",
      day: "2-digit", hour: "2-digit", minute: "2-digit", second: "2-digit" }).formatToParts(new Date(seconds * 1000));
  } catch (e) {
    return iso(seconds);
  }
  const p = Object.fromEntries(parts.map((x) => [x.type, x.value]));
  const wall = Date.UTC(Number(p.year), Number(p.month) - 1, Number(p.day), Number(p.hour), Number(p.minute), Number(p.second));
  const offset = Math.round((wall / 1000 - Math.floor(seconds)) / 60);
  if (!offset) return iso(Math.floor(seconds));
  const pad = (n) => String(n).padStart(2, "0");
  const sign = offset < 0 ? "-" : "+";
  return `${p.year}-${p.month}-${p.day}T${p.hour}:${p.minute}:${p.second}${sign}${pad(Math.floor(Math.abs(offset) / 60))}:${pad(Math.abs(offset) % 60)}`;
}

// Seconds since 1970 from a push's date (seconds) or an ISO 8601 text.
const seconds = (value) => (typeof value === "number" ? value : typeof value === "string" ? Date.parse(value) / 1000 : NaN);

// What the slider's marks name besides the selection's changes: the items' ends, the push's stale and
// dismissal dates, and in a folder of pushes each push's arrival, the end, staleness and dismissal.
function dateMarks() {
  const out = [];
  const e = page.editors["state.json"] || page.editors["push.json"];
  let state = null;
  try { state = e && JSON.parse(e.editor.value); } catch (err) { state = null; }
  const aps = state && state.aps;
  const content = aps ? aps["content-state"] : state;
  for (const item of (content && Array.isArray(content.items) ? content.items : []))
    if (item && item.endsAt !== undefined) out.push([seconds(item.endsAt), "end", `${item.kind}:${item.roundId} ends`]);
  if (aps && aps["stale-date"] !== undefined) out.push([seconds(aps["stale-date"]), "stale", "stale date"]);
  if (aps && aps["dismissal-date"] !== undefined) out.push([seconds(aps["dismissal-date"]), "dismissal", "dismissal date"]);
  const kinds = { arrived: "push", ended: "end", stale: "stale", dismissed: "dismissal" };
  for (const ev of (page.replay && page.replay.events) || [])
    if (kinds[ev.kind]) out.push([Date.parse(ev.at) / 1000, kinds[ev.kind], [ev.kind === "arrived" ? "push" : ev.kind, ev.source.split("/").pop()].filter(Boolean).join(" ") + (ev.detail ? `: ${ev.detail}` : "")]);
  return out;
}

function showTime() {
  const text = zoned(page.now);
  $("timeLabel").textContent = text;
  $("slider").setAttribute("aria-valuetext", text);
}

// ---- rendering ----

function scheduleRender() {
  clearTimeout(page.timer);
  page.timer = setTimeout(renderNow, DEBOUNCE_MS);
}

function settings() {
  const s = {
    device: $("device").value,
    scale: Number($("scale").value),
    locale: $("locale").value.trim() || "en_US",
    timeZone: $("timeZone").value.trim() || "UTC",
    format: "png",
  };
  if ($("layoutDirection").value) s.layoutDirection = $("layoutDirection").value;
  return s;
}

async function renderNow() {
  clearTimeout(page.timer);
  if (!page.detail) return;
  const frame = replayFrame();
  const body = { activity: page.current, page: PAGE_ID, now: Math.round(page.now), ...settings() };
  const problem = replayProblem(frame);
  if (problem) {
    page.shown = ++page.sequence;  // an answer still on its way is older
    return showRenderFailure(problem);
  }
  const pushFile = frame && frameFile(frame);
  const edited = pushFile && page.editors[pushFile].editor.value !== page.editors[pushFile].saved ? pushFile : null;
  const startEdited = frame && !pushFile && dirtyFiles().some((n) => !n.startsWith("pushes/"));
  if (edited) {
    // An edited push is drawn as the frame would show it applied; the replay's own verdict on it (dropped,
    // out of order) comes with the save.
    const content = page.replay.contents[frame.contentIndex];
    Object.assign(body, { attributes: content.attributes, push: page.editors[edited].editor.value });
  } else if (frame && !startEdited) {
    // A replay frame is drawn from the content it shows, at its time.
    const content = page.replay.contents[frame.contentIndex];
    Object.assign(body, { attributes: content.attributes, state: content.state, now: Math.round(page.now) });
  } else {
    for (const [name, e] of Object.entries(page.editors)) {
      if (name === "attributes.json") body.attributes = e.editor.value;
      else if (name === "state.json") body.state = e.editor.value;
      else if (name === "push.json") body.push = e.editor.value;
      else if (name === "activity.json") body.activityFile = e.editor.value;
    }
  }
  const sequence = ++page.sequence;
  const requested = performance.now();
  let answer;
  try {
    answer = await api("/api/render", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });
  } catch (e) {
    answer = { ok: false, error: String(e) };
  }
  if (sequence < page.shown) return;  // a later request already answered
  page.shown = sequence;
  if (!answer.ok) {
    // The push was sent as push.json: its errors are the push file's.
    if (edited && page.pushesFolder)
      for (const err of answer.errors || []) if (err.file.split("/").pop() === "push.json") err.file = `${page.pushesFolder}/${edited.slice("pushes/".length)}`;
    return showRenderFailure(answer);
  }
  clearErrors();
  if (frame) {
    // What the phone no longer shows: the island once the activity ended, everything once dismissed.
    if (!frame.dynamicIsland) answer.dynamicIsland = null;
    if (!frame.lockScreen) answer.lockScreen = null;
  }
  await show(answer);
  if (frame) hideForReplay(frame);
  page.lastRender = { requested, shown: performance.now(), ms: performance.now() - requested };
  setStatus(`drawn in ${Math.round(page.lastRender.ms)} ms`);
}

function showRenderFailure(answer) {
  clearErrors();
  for (const shot of document.querySelectorAll(".shot")) shot.classList.add("stale");
  if (answer.errors) showDecodeErrors(answer.errors);
  else showFailure(answer.error || "the render failed");
  // The pictures shown are an older render's: the status must not pass them off as this one.
  setStatus(`last render failed: ${failureReason(answer)}`);
}

// One short line for the status: the first error, and how many more.
function failureReason(answer) {
  if (!answer.errors || !answer.errors.length) {
    const text = String(answer.error || "the render failed").split("\n")[0];
    return text.length > 90 ? text.slice(0, 89) + "…" : text;
  }
  const first = answer.errors[0];
  const where = [first.file.split("/").pop(), first.line ? `line ${first.line}` : first.path].filter(Boolean).join(" ");
  const more = answer.errors.length > 1 ? ` (and ${answer.errors.length - 1} more)` : "";
  return `${where}: ${first.kind === "syntaxError" ? "syntax error" : first.kind}${more}`;
}

function clearErrors() {
  $("failure").hidden = true;
  for (const e of Object.values(page.editors)) {
    e.error.hidden = true;
    e.error.textContent = "";
    e.editor.markLine(0);
  }
}

function showFailure(message) {
  $("failure").hidden = false;
  $("failure").textContent = message;
}

function showDecodeErrors(errors) {
  const loose = [];
  for (const err of errors) {
    const e = page.editors[pushName(err.file) || err.file.split("/").pop()];
    if (!e) { loose.push(`${err.file}: ${err.path ? err.path + ": " : ""}${err.message}`); continue; }
    let line = err.line || 0;
    if (!line && err.path) line = JsonEditor.lineOfPath(e.editor.value, err.path);
    e.editor.markLine(line);
    e.error.hidden = false;
    e.error.textContent = err.kind === "syntaxError"
      ? `line ${err.line}, column ${err.column}: syntax error: ${err.message}`
      : `line ${line}: ${err.path || "(top level)"}: ${err.message} (${err.kind})`;
  }
  if (loose.length) showFailure(loose.join("\n"));
}

function shotFor(boxId, entry, warnings) {
  const box = $(boxId);
  if (!entry) {
    box.replaceChildren(Object.assign(document.createElement("span"), { textContent: "nothing shown", className: "muted" }));
    return Promise.resolve();
  }
  const shot = document.createElement("div");
  shot.className = "shot";
  shot.dataset.kind = boxId.replace("Box", "");
  const img = document.createElement("img");
  img.alt = entry.image;
  img.width = entry.size[0];
  img.height = entry.size[1];
  img.style.width = entry.size[0] + "px";
  img.style.height = entry.size[1] + "px";
  img.src = entry.imageData;
  shot.append(img);
  const outline = (w, [x, y, width, height]) => {
    const o = document.createElement("div");
    o.className = "outline " + w.kind;
    Object.assign(o.style, { left: x + "px", top: y + "px", width: width + "px", height: height + "px" });
    o.title = `${w.kind}: ${w.detail}`;
    shot.append(o);
  };
  for (const w of warnings || []) {
    // A cut-off warning carries the frame of all it cuts at its place, images and shapes too.
    if (w.frame) {
      outline(w, w.frame);
      continue;
    }
    for (const t of entry.texts || []) {
      if (w.text && t.text === w.text) outline(w, t.frame);
    }
  }
  box.replaceChildren(shot);
  return img.decode().catch(() => {});
}

// A presentation's warnings, then its notes: verdicts the evidence cannot decide, outlined apart.
const marks = (entry) => (entry ? (entry.warnings || []).concat(entry.notes || []) : []);

async function show(set) {
  const island = set.dynamicIsland || {};
  const lock = set.lockScreen;
  const drawn = [
    shotFor("lockScreenBox", lock, marks(lock)),
    shotFor("compactBox", island.compact, []),
    shotFor("compactLeadingBox", island.compactLeading, marks(island.compactLeading)),
    shotFor("compactTrailingBox", island.compactTrailing, marks(island.compactTrailing)),
    shotFor("minimalBox", island.minimal, marks(island.minimal)),
  ];
  // The expanded island's texts and warnings sit in its regions.
  const expanded = island.expanded;
  const regions = expanded ? ["leading", "trailing", "center", "bottom"].filter((p) => expanded[p]) : [];
  if (expanded) {
    expanded.texts = regions.flatMap((p) => expanded[p].texts);
    drawn.push(shotFor("expandedBox", expanded, regions.flatMap((p) => marks(expanded[p]))));
    const shot = $("expandedBox").querySelector(".shot");
    for (const p of regions) {
      const f = expanded[p].frame;
      if (!f) continue;
      const r = document.createElement("div");
      r.className = "region";
      Object.assign(r.style, { left: f[0] + "px", top: f[1] + "px", width: f[2] + "px", height: f[3] + "px" });
      r.append(Object.assign(document.createElement("span"), { textContent: p }));
      shot.append(r);
    }
  } else {
    drawn.push(shotFor("expandedBox", null));
  }
  await Promise.all(drawn);

  const nothing = !lock && !set.dynamicIsland;
  $("selectionMain").textContent = nothing ? "nothing shown" : set.selection.main || "none";
  $("selectionOthers").textContent = nothing ? "nothing shown" : set.selection.others.join(", ") || "none";
  $("lockScreenURL").textContent = lock ? lock.url || "none" : "nothing shown";
  $("dynamicIslandURL").textContent = set.dynamicIsland ? island.url || "none" : "nothing shown";
  $("payloadMeter").value = set.payload.contentStateBytes;
  $("payloadBytes").textContent = `${set.payload.contentStateBytes} of 4096 bytes of content state`;
  const checks = $("payloadChecks");
  // Refusals, warnings and lints side by side, each marked with its class.
  const findings = [["refused", set.payload.refusals || []], ["warning", set.payload.warnings], ["lint", set.payload.lints || []]]
    .flatMap(([label, list]) => list.map((w) => Object.assign(document.createElement("li"), {
      className: label, textContent: `${label}: ${w.line ? `line ${w.line}: ` : ""}${w.kind}: ${w.detail}` })));
  checks.replaceChildren(...findings);
  if (!(set.payload.refusals || []).length) checks.prepend(Object.assign(document.createElement("li"), { textContent: "the phone would take this payload" }));

  const named = [["lock screen", lock], ["compact leading", island.compactLeading], ["compact trailing", island.compactTrailing], ["minimal", island.minimal]]
    .concat(regions.map((p) => [`expanded ${p}`, expanded[p]]));
  const warnings = $("warnings");
  warnings.replaceChildren();
  const access = $("accessibility");
  access.replaceChildren();
  for (const [name, entry] of named) {
    if (!entry) continue;
    for (const w of marks(entry)) {
      const li = document.createElement("li");
      li.className = "warn-" + w.kind;
      li.textContent = `${name}: ${w.kind}${w.text ? ` “${w.text}”` : ""}, ${w.detail}`;
      warnings.append(li);
    }
    access.append(Object.assign(document.createElement("dt"), { textContent: name }));
    for (const label of entry.accessibility || []) access.append(Object.assign(document.createElement("dd"), { textContent: label }));
  }
  if (!access.children.length) access.append(Object.assign(document.createElement("dt"), { textContent: "nothing shown" }));
  if (!warnings.children.length) warnings.append(Object.assign(document.createElement("li"), { textContent: "none" }));
  // A replay frame's own timeline would move the slider's range under the pointer.
  if (set.timeline && !replayFrame()) {
    const from = Date.parse(set.timeline.from) / 1000;
    if (page.givenNow === null || Math.abs(from - page.givenNow) > 0.5) page.givenNow = from;
    setTimeline(set.timeline);
  }
}

// ---- saving and changes on disk ----

async function saveFile(name, text, version) {
  const headers = version ? { "If-Match": version } : {};
  return api(`/api/activities/${encodeURIComponent(page.current)}/files/${encodeURIComponent(name)}`, { method: "PUT", body: text, headers });
}

async function saveAll() {
  if (page.detail.readOnly) return setStatus("the built-in example is read-only");
  const saving = dirtyFiles();
  for (const name of saving) {
    const e = page.editors[name];
    const text = e.editor.value;
    const answer = await saveFile(name, text, e.version);
    if (answer.status === 409 && answer.conflict) {
      showConflict(name, text, answer);
      return setStatus(`${name} changed on disk: choose which version to keep`);
    }
    if (!answer.ok) return setStatus(`${name}: ${answer.error}`);
    e.saved = text;
    e.version = answer.version || null;
    e.notice.hidden = true;
    e.conflict.hidden = true;
  }
  markDirty();
  setStatus(`saved at ${new Date().toLocaleTimeString()}`);
  loadActivities();
  if (saving.length) await savedForReplay();
}

// Whatever was saved, the replay is read again from the files.
async function savedForReplay() {
  if (!page.detail.replay) return;
  await loadReplay(false);
  renderNow();
}

// Both versions side by side, and the choice: save mine over the disk's, or take the disk's.
function showConflict(name, mine, answer) {
  const e = page.editors[name];
  const box = e.conflict;
  box.replaceChildren();
  const title = document.createElement("p");
  title.textContent = `${name} changed on disk since it was loaded. Which version do you keep?`;
  const both = document.createElement("div");
  both.className = "versions";
  for (const [label, text, id] of [["Yours (not saved)", mine, "mine"], ["On disk now", answer.current ?? "(the file is gone)", "disk"]]) {
    const column = document.createElement("figure");
    const caption = document.createElement("figcaption");
    caption.textContent = label;
    const pre = document.createElement("pre");
    pre.className = "version-" + id;
    pre.textContent = text;
    column.append(caption, pre);
    both.append(column);
  }
  const keepMine = document.createElement("button");
  keepMine.type = "button";
  keepMine.className = "keep-mine";
  keepMine.textContent = "Keep mine (save over the disk's)";
  keepMine.addEventListener("click", async () => {
    const again = await saveFile(name, mine, answer.version || "*");
    if (again.status === 409 && again.conflict) return showConflict(name, mine, again);
    if (!again.ok) return setStatus(`${name}: ${again.error}`);
    e.saved = mine;
    e.version = again.version || null;
    box.hidden = true;
    e.notice.hidden = true;
    markDirty();
    setStatus(`saved at ${new Date().toLocaleTimeString()}`);
    await savedForReplay();
  });
  const takeDisk = document.createElement("button");
  takeDisk.type = "button";
  takeDisk.className = "take-disk";
  takeDisk.textContent = "Take the disk's";
  takeDisk.addEventListener("click", () => {
    if (answer.current !== null && answer.current !== undefined) {
      e.editor.value = answer.current;
      e.saved = answer.current;
    }
    e.version = answer.version || null;
    box.hidden = true;
    e.notice.hidden = true;
    markDirty();
    if (page.detail.replay) savedForReplay();
    else renderNow();
  });
  box.append(title, both, keepMine, takeDisk);
  box.hidden = false;
}

async function diskChanged(id) {
  if (id !== page.current) return loadActivities();
  const detail = await api(`/api/activities/${encodeURIComponent(id)}`);
  if (!detail.ok) return;
  page.detail = detail;
  let changed = false;
  for (const [name, e] of Object.entries(page.editors)) {
    const disk = detail.files[name];
    const version = (detail.versions || {})[name] || null;
    if (disk === undefined || (disk === e.saved && version === e.version)) continue;
    if (e.editor.value === e.saved) {
      e.editor.value = disk;
      e.saved = disk;
      e.version = version;
      changed = true;
    } else if (disk !== e.saved) {
      // Unsaved edits stay, and so does the version they were made from: saving them shows both versions.
      e.notice.hidden = false;
      e.notice.textContent = `${name} changed on disk; your unsaved edits are kept (saving shows both versions)`;
    }
  }
  markDirty();
  loadActivities();
  if (changed && detail.replay) await loadReplay(false);
  if (changed) renderNow();
}

function listen() {
  const events = new EventSource("/api/events");
  events.addEventListener("change", (message) => {
    const data = JSON.parse(message.data);
    if (!data.file.startsWith("pushes/")) return diskChanged(data.activity);
    if (data.activity === page.current && page.detail && page.detail.replay) loadReplay(false).then(renderNow);
  });
}

// ---- start ----

function start() {
  for (const id of ["device", "scale", "layoutDirection"]) $(id).addEventListener("change", renderNow);
  for (const id of ["locale", "timeZone"]) $(id).addEventListener("change", renderNow);
  $("timeZone").addEventListener("change", () => page.detail && setTimeline(page.timeline));
  $("replayOn").addEventListener("change", () => {
    timeMoved();
    showFramePush();
    renderNow();
  });
  // The steps go to the previous or next frame's time.
  for (const [id, step] of [["replayPrev", -1], ["replayNext", 1]]) {
    $(id).addEventListener("click", () => {
      if (!page.replay || !page.replay.frames.length) return;
      page.frameIndex = Math.min(page.replay.frames.length - 1, Math.max(0, page.frameIndex + step));
      $("replayOn").checked = true;
      page.now = Date.parse(page.replay.frames[page.frameIndex].at) / 1000;
      $("slider").value = String(page.now);
      showTime();
      showReplayFrame();
      renderNow();
    });
  }
  $("showRegions").addEventListener("change", () => document.body.classList.toggle("regions", $("showRegions").checked));
  $("slider").addEventListener("input", () => {
    page.now = Number($("slider").value);
    timeMoved();
    scheduleRender();
  });
  // Minutes by default across a range of hours; shift for hours, alt for seconds.
  $("slider").addEventListener("keydown", (e) => {
    const direction = { ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1 }[e.key];
    if (!direction || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const slider = $("slider");
    const step = e.shiftKey ? 3600 : e.altKey ? 1 : 60;
    page.now = Math.min(Number(slider.max), Math.max(Number(slider.min), Math.round(page.now) + direction * step));
    slider.value = String(page.now);
    timeMoved();
    scheduleRender();
  });
  $("nowGiven").addEventListener("click", () => {
    page.now = page.givenNow;
    $("slider").value = String(page.now);
    timeMoved();
    renderNow();
  });
  document.addEventListener("keydown", (e) => {
    if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === "s") {
      e.preventDefault();
      saveAll();
    }
  });
  window.addEventListener("beforeunload", (e) => {
    if (!dirtyFiles().length) return;
    e.preventDefault();
    e.returnValue = "";
  });
  const hash = new URLSearchParams(location.hash.slice(1));
  for (const id of ["device", "scale", "locale", "timeZone", "layoutDirection"]) if (hash.has(id)) $(id).value = hash.get(id);
  listen();
  loadActivities().then(() => {
    const wanted = hash.get("activity");
    const first = page.activities.find((a) => a.id === wanted) || page.activities[0];
    if (first) choose(first.id);
  });
}

start();
