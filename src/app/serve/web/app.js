// The live preview: edits re-render through POST /api/render, saves go through PUT, and changes
// on disk arrive as server-sent events.
"use strict";

const $ = (id) => document.getElementById(id);
const DEBOUNCE_MS = 200;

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

async function setupReplay(detail) {
  page.replay = null;
  page.frameEditor = null;
  $("replay").hidden = !detail.replay;
  $("replayOn").checked = false;
  if (!detail.replay) return;
  const answer = await api(`/api/activities/${encodeURIComponent(page.current)}/replay`);
  if (!answer.ok) {
    $("replayLabel").textContent = answer.error;
    return;
  }
  page.replay = answer.replay;
  page.replayPushes = answer.pushes || {};
  page.frameEditor = buildFrameEditor();
  page.frameIndex = frameAt(page.now);
  setTimeline(page.timeline);
  showReplayFrame();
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

// A read-only editor with the push (or state) the frame in view draws, in place of the state editor.
function buildFrameEditor() {
  const section = document.createElement("section");
  section.className = "editor frame";
  section.id = "frameEditor";
  section.hidden = true;
  const h = document.createElement("h2");
  const code = document.createElement("div");
  section.append(h, code);
  $("editors").prepend(section);
  const editor = new JsonEditor.Editor(code, () => {});
  editor.textarea.id = "text-frame";
  editor.textarea.readOnly = true;
  return { section, h, editor };
}

function showFramePush() {
  const fe = page.frameEditor;
  const on = $("replayOn").checked;
  const f = page.replay && page.replay.frames[page.frameIndex];
  for (const [name, e] of Object.entries(page.editors)) if (name === "state.json" || name === "push.json") e.section.hidden = on;
  if (!fe) return;
  fe.section.hidden = !on || !f;
  if (!on || !f) return;
  const content = page.replay.contents[f.contentIndex];
  const text = page.replayPushes[f.content] || JSON.stringify(JSON.parse(content.state), null, 2);
  fe.h.textContent = `${f.content.split("/").pop()} (frame ${f.frame}, read-only)`;
  fe.editor.textarea.setAttribute("aria-label", fe.h.textContent);
  if (fe.editor.value !== text) fe.editor.value = text;
}

// What the phone shows of a frame that the extension does not draw.
function hideForReplay(frame) {
  const note = (text) => Object.assign(document.createElement("span"), { textContent: text, className: "muted" });
  const island = ["compactBox", "compactLeadingBox", "compactTrailingBox", "minimalBox", "expandedBox"];
  if (!frame.lockScreen) for (const id of ["lockScreenBox", ...island]) $(id).replaceChildren(note("dismissed: nothing shown"));
  else if (!frame.dynamicIsland) for (const id of island) $(id).replaceChildren(note("ended: not in the Dynamic Island"));
}

function buildEditors(detail) {
  const box = $("editors");
  box.replaceChildren();
  page.editors = {};
  const names = ["attributes.json", detail.stateFile, "activity.json"].filter((n) => n in detail.files);
  for (const name of names) {
    const section = document.createElement("section");
    section.className = "editor";
    section.dataset.file = name;
    const h = document.createElement("h2");
    const marker = document.createElement("span");
    marker.className = "dirty";
    marker.textContent = "●";
    marker.title = "unsaved";
    marker.hidden = true;
    h.append(name, marker);
    if (name === names[0]) {
      const save = document.createElement("button");
      save.id = "saveAll";
      save.type = "button";
      save.textContent = detail.readOnly ? "read-only" : "Save (Ctrl-S)";
      save.addEventListener("click", saveAll);
      h.append(save);
    }
    const code = document.createElement("div");
    const error = document.createElement("p");
    error.className = "error";
    error.hidden = true;
    const notice = document.createElement("p");
    notice.className = "notice";
    notice.hidden = true;
    section.append(h, code, error, notice);
    box.append(section);
    const editor = new JsonEditor.Editor(code, () => { markDirty(); scheduleRender(); });
    editor.textarea.id = "text-" + name.replace(".json", "");
    editor.textarea.setAttribute("aria-label", name);
    editor.value = detail.files[name];
    const conflict = document.createElement("div");
    conflict.className = "conflict";
    conflict.hidden = true;
    section.append(conflict);
    // The version the text was loaded as: a save names it, so that a change made on disk since is not
    // saved over unseen.
    const version = (detail.versions || {})[name] || null;
    page.editors[name] = { editor, saved: detail.files[name], version, marker, error, notice, conflict, section };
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
  const body = { activity: page.current, now: Math.round(page.now), ...settings() };
  if (frame) {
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
  clearErrors();
  if (!answer.ok) {
    for (const shot of document.querySelectorAll(".shot")) shot.classList.add("stale");
    if (answer.errors) showDecodeErrors(answer.errors);
    else showFailure(answer.error || "the render failed");
    // The pictures shown are an older render's: the status must not pass them off as this one.
    setStatus(`last render failed: ${failureReason(answer)}`);
    return;
  }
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
    const name = err.file.split("/").pop();
    const e = page.editors[name];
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
  for (const name of dirtyFiles()) {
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
    renderNow();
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
  if (changed) renderNow();
}

function listen() {
  const events = new EventSource("/api/events");
  events.addEventListener("change", (message) => {
    const data = JSON.parse(message.data);
    diskChanged(data.activity);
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
