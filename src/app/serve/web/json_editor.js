// A plain-text JSON editor: a textarea over a highlighted copy of its text, with line numbers
// and one line that can be marked as failing.
"use strict";

const JsonEditor = (() => {
  const escape = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  const token = /("(?:[^"\\\n]|\\.)*"?)(\s*:)?|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)|\b(true|false|null)\b|([{}\[\],])/g;

  function highlightLine(line) {
    let out = "";
    let last = 0;
    line.replace(token, (match, str, colon, num, lit, punct, at) => {
      out += escape(line.slice(last, at));
      if (str !== undefined) {
        out += `<span class="${colon ? "tok-key" : "tok-str"}">${escape(str)}</span>`;
        if (colon) out += `<span class="tok-punct">${escape(colon)}</span>`;
      } else if (num !== undefined) out += `<span class="tok-num">${num}</span>`;
      else if (lit !== undefined) out += `<span class="tok-lit">${lit}</span>`;
      else out += `<span class="tok-punct">${punct}</span>`;
      last = at + match.length;
      return match;
    });
    return out + escape(line.slice(last));
  }

  // The line (1-based) where the value at a coding path such as "items[2].monthly.updatedAt"
  // starts; for a member that is missing, the line of the nearest enclosing value. Returns 0
  // when the text cannot be read that far.
  function lineOfPath(text, path) {
    const parts = [];
    path.replace(/([^.[\]]+)|\[(\d+)\]/g, (m, key, index) => {
      parts.push(index !== undefined ? Number(index) : key);
      return m;
    });
    let i = 0;
    let line = 1;
    const space = () => {
      while (i < text.length && " \t\r\n".includes(text[i])) {
        if (text[i] === "\n") line++;
        i++;
      }
    };
    const skipString = () => {
      i++;
      while (i < text.length && text[i] !== '"') i += text[i] === "\\" ? 2 : 1;
      i++;
    };
    const readString = () => {
      const start = i;
      skipString();
      try { return JSON.parse(text.slice(start, i)); } catch (e) { return null; }
    };
    const skipValue = () => {
      space();
      if (text[i] === '"') return skipString();
      if (text[i] === "{" || text[i] === "[") {
        let depth = 0;
        while (i < text.length) {
          const c = text[i];
          if (c === '"') { skipString(); continue; }
          if (c === "\n") line++;
          if (c === "{" || c === "[") depth++;
          if (c === "}" || c === "]") { depth--; if (depth === 0) { i++; return; } }
          i++;
        }
        return;
      }
      while (i < text.length && !",}]".includes(text[i]) && !" \t\r\n".includes(text[i])) i++;
    };
    let found = 1;
    for (const part of parts) {
      space();
      found = line;
      if (typeof part === "number") {
        if (text[i] !== "[") return found;
        i++;
        for (let n = 0; n < part; n++) {
          skipValue();
          space();
          if (text[i] !== ",") return found;
          i++;
        }
      } else {
        if (text[i] !== "{") return found;
        i++;
        let hit = false;
        for (;;) {
          space();
          if (text[i] !== '"') return found;
          const key = readString();
          space();
          if (text[i] !== ":") return found;
          i++;
          if (key === part) { hit = true; break; }
          skipValue();
          space();
          if (text[i] !== ",") return found;
          i++;
        }
        if (!hit) return found;
      }
    }
    space();
    return line;
  }

  class Editor {
    constructor(container, onInput) {
      this.container = container;
      container.classList.add("code");
      this.gutter = document.createElement("div");
      this.gutter.className = "gutter";
      const area = document.createElement("div");
      area.className = "area";
      this.pre = document.createElement("pre");
      this.textarea = document.createElement("textarea");
      this.textarea.spellcheck = false;
      this.textarea.wrap = "off";
      this.textarea.setAttribute("autocomplete", "off");
      area.append(this.pre, this.textarea);
      container.append(this.gutter, area);
      this.badLine = 0;
      this.textarea.addEventListener("input", () => { this.paint(); onInput(); });
      this.textarea.addEventListener("keydown", (e) => {
        if (e.key === "Tab" && !e.ctrlKey && !e.metaKey && !e.altKey) {
          e.preventDefault();
          document.execCommand("insertText", false, "  ");
        }
      });
    }
    get value() { return this.textarea.value; }
    set value(text) { this.textarea.value = text; this.paint(); }
    markLine(line) {
      if (line === this.badLine) return;
      this.badLine = line;
      this.paint();
    }
    paint() {
      const lines = this.textarea.value.split("\n");
      this.pre.innerHTML = lines
        .map((l, n) => `<span class="line${n + 1 === this.badLine ? " bad" : ""}">${highlightLine(l) || " "}</span>`)
        .join("\n") + "\n";
      this.gutter.innerHTML = lines
        .map((_, n) => (n + 1 === this.badLine ? `<span class="bad" data-line="${n + 1}">${n + 1}</span>` : String(n + 1)))
        .join("\n");
      // The textarea grows with its text so the box scrolls both together.
      this.textarea.style.height = "0";
      this.textarea.style.height = Math.max(this.pre.scrollHeight, this.textarea.scrollHeight) + "px";
      this.textarea.style.width = "0";
      this.textarea.style.width = Math.max(this.pre.scrollWidth, this.textarea.scrollWidth) + "px";
    }
  }

  return { Editor, lineOfPath };
})();
