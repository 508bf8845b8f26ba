/*
 * Builds the JavaScript that gives a page its bridge to the program, and the snippets that deliver
 * events to it. bridge_script fills the template with a window's label, token and settings, and
 * the resulting script defines window.__FW__. event_delivery_script then produces calls into that
 * object's _deliver, which hands the payload to the functions registered through listen.
 */
#include "bridge_script.h"

#include <nlohmann/json.hpp>

namespace fw {
namespace {

// The order inside matters. Settings are defined first, so a page without the message handler
// still gets them. A second run stops at the window.__FW__ test and keeps the existing listeners.
// The token stays inside the closure and is not a property of the frozen bridge object. invoke and
// invokeBinary both turn an "err" reply into a thrown string, so callers handle failures alike.
// deliver walks a copy of the set, so listeners may add or remove entries while it runs, and one
// that throws does not stop the rest.
constexpr std::string_view kTemplate = R"JS((() => {
  "use strict";
  if (!Object.prototype.hasOwnProperty.call(window, "__FW_PAGE_SETTINGS__")) {
    const freeze = (value) => {
      if (value !== null && typeof value === "object") {
        for (const key of Object.keys(value)) freeze(value[key]);
        Object.freeze(value);
      }
      return value;
    };
    Object.defineProperty(window, "__FW_PAGE_SETTINGS__", {
      value: freeze(__SETTINGS__),
      writable: false,
      configurable: false,
      enumerable: false,
    });
  }
  if (window.__FW__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fw;
  if (!handler) return;
  const token = __TOKEN__;
  const label = __LABEL__;
  const listeners = new Map();
  const invoke = (cmd, args) => {
    let sent;
    try {
      // JSON text both ways: the program reads and answers text and never builds JavaScript
      // values of its own.
      sent = handler.postMessage(
        JSON.stringify({ token, cmd: String(cmd), args: args === undefined ? {} : args }),
      );
    } catch (e) {
      return Promise.reject(String((e && e.message) || e));
    }
    return sent.then(
      (text) => {
        const reply = JSON.parse(text);
        if (reply && Object.prototype.hasOwnProperty.call(reply, "err")) throw String(reply.err);
        return reply ? reply.ok : null;
      },
      (e) => {
        throw String((e && e.message) || e);
      },
    );
  };
  // The binary path: the same call with its bytes raw, as a POST to our own origin that the
  // window's token authorises. Taken before any page script can replace fetch.
  const fetchNative = window.fetch.bind(window);
  const failure = (e) => {
    throw typeof e === "string" ? e : String((e && e.message) || e);
  };
  // Raw bytes are copied into one buffer of the announced size as they arrive, so the page
  // never holds them twice (a whole file can be hundreds of megabytes).
  const readBytes = async (response) => {
    const length = Number(response.headers.get("Content-Length"));
    if (!response.body || !Number.isSafeInteger(length) || length < 0) {
      return response.arrayBuffer();
    }
    const bytes = new Uint8Array(length);
    const reader = response.body.getReader();
    let filled = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (value.byteLength > length - filled) throw "the answer is longer than announced";
      bytes.set(value, filled);
      filled += value.byteLength;
    }
    if (filled !== length) throw "the answer ended early";
    return bytes.buffer;
  };
  const invokeBinary = (cmd, args, body) => {
    const address =
      location.protocol + "//" + location.host + "/__fw/call/" + encodeURIComponent(String(cmd)) +
      "?" + encodeURIComponent(JSON.stringify(args === undefined ? {} : args));
    return fetchNative(address, {
      method: "POST",
      headers: { "X-FW-Token": token },
      body: body === undefined ? null : body,
      cache: "no-store",
    })
      .then(async (response) => {
        const type = response.headers.get("Content-Type") || "";
        if (type.startsWith("application/octet-stream")) return readBytes(response);
        const reply = JSON.parse(await response.text());
        if (reply && Object.prototype.hasOwnProperty.call(reply, "err")) throw String(reply.err);
        return reply ? reply.ok : null;
      })
      .catch(failure);
  };
  const listen = (event, fn) => {
    const name = String(event);
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    const entry = { fn };
    set.add(entry);
    return () => set.delete(entry);
  };
  const deliver = (event, payload) => {
    const set = listeners.get(event);
    if (!set) return;
    for (const entry of [...set]) {
      try {
        entry.fn(payload);
      } catch (e) {
        console.error(e);
      }
    }
  };
  const emit = (event, payload) =>
    invoke("plugin:event|emit", { event: String(event), payload: payload === undefined ? null : payload });
  Object.defineProperty(window, "__FW__", {
    value: Object.freeze({ invoke, invokeBinary, listen, emit, label, _deliver: deliver }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

// Replaces the first occurrence only. The needle must be present: with no match, find returns npos
// and std::string::replace throws std::out_of_range.
void replace(std::string& text, std::string_view needle, const std::string& value) {
  text.replace(text.find(needle), needle.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view window_label, std::string_view token,
                          const nlohmann::json& page_settings) {
  std::string script(kTemplate);
  // ensure_ascii keeps the literals valid JavaScript whatever the label or a setting holds (a
  // raw U+2028 ends a line in older engines); invalid UTF-8 in a setting becomes U+FFFD.
  const auto literal = [](const nlohmann::json& value) {
    // Dumping as JSON also adds the quotes and escapes, which is why the placeholders stand bare
    // in the template: label main becomes "main", quotes included.
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  };
  // Each placeholder is found by its first occurrence: the ones nearer the end go in first, so
  // no inserted value can be taken for a placeholder still waiting.
  replace(script, "__LABEL__", literal(nlohmann::json(window_label)));
  // A token containing the text __SETTINGS__ would do no harm, as it lands after the real
  // placeholder and the next search stops at the earlier one.
  replace(script, "__TOKEN__", literal(nlohmann::json(token)));
  // The template's own name __FW_PAGE_SETTINGS__ is no match, because only one underscore stands
  // before SETTINGS there. Settings that are not an object are replaced by an empty one, so the
  // page can read properties without a null check.
  replace(script, "__SETTINGS__",
          literal(page_settings.is_object() ? page_settings : nlohmann::json::object()));
  return script;
}

// Both arguments must already be JSON text, since they are pasted in unescaped. A name_json of
// "tick" with its quotes and a payload_json of 5 end the script in _deliver("tick",5);
std::string event_delivery_script(const std::string& name_json, const std::string& payload_json) {
  // The leading test makes the script do nothing in a page where the bridge was not installed,
  // instead of raising an error there.
  return "window.__FW__&&window.__FW__._deliver(" + name_json + "," + payload_json + ");";
}

}  // namespace fw
