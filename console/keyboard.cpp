// The keyboard: typeahead, reading keys with time-outs on the backend's clock, hot keys.
#include "console/console.h"
#include "core/error.h"

namespace skelbo2::console {
namespace {

// An event for the typeahead buffer. The system asking the program to end
// ends it here, wherever it waits, through the same way out as "Quit" in the
// error report: every table closed, temporary files removed.
void Accept(ConsoleState& s, const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kEndRequest) throw core::ProgramExit{0, event.code};
  s.typeahead.Push(event);
}

// Shows the screen, then moves every event the backend already has into the
// typeahead buffer (events beyond its 49 places are lost).
void Pump(ConsoleState& s) {
  if (!s.backend) return;
  Refresh();
  while (auto event = s.backend->WaitEvent(0)) Accept(s, *event);
}

std::optional<InputEvent> Take(ConsoleState& s, bool keys_only) {
  auto event = s.typeahead.Take(keys_only);
  if (event) s.last_key = event->code;
  return event;
}

// wait: nullopt returns at once, 0 (or less) waits without limit, else seconds.
std::optional<InputEvent> Read(std::optional<double> wait, bool keys_only) {
  ConsoleState& s = State();
  // Clicks are wanted only by readers of events; the mode stays until a key
  // reader comes, so a loop of event reads does not switch it on and off.
  if (s.backend) s.backend->EnableMouse(!keys_only);
  Pump(s);
  if (auto event = Take(s, keys_only)) return event;
  if (!wait || !s.backend) return std::nullopt;
  bool forever = *wait <= 0;
  double deadline = s.backend->Now() + *wait;
  while (true) {
    double timeout = platform::kWaitForever;
    if (!forever) {
      timeout = deadline - s.backend->Now();
      if (timeout <= 0) return std::nullopt;
    }
    auto event = s.backend->WaitEvent(timeout);
    if (!event) {
      if (forever) continue;
      return std::nullopt;
    }
    Accept(s, *event);
    if (auto taken = Take(s, keys_only)) return taken;
  }
}

}  // namespace

int ReadKey() {
  auto event = Read(std::nullopt, true);
  return event ? event->code : 0;
}

int ReadKey(double wait) {
  auto event = wait < 0 ? Read(std::nullopt, true) : Read(wait, true);
  return event ? event->code : 0;
}

int Pause(double seconds) { return seconds > 0 ? ReadKey(seconds) : ReadKey(); }

InputEvent ReadEvent(std::optional<double> wait) {
  auto event = Read(wait && *wait < 0 ? std::nullopt : wait, false);
  return event ? *event : InputEvent::Key(0);
}

int LastKey() { return State().last_key; }

void SetLastKey(int code) {
  if (code != 0) State().last_key = code;
}

int NextKey() {
  ConsoleState& s = State();
  Pump(s);
  return s.typeahead.PeekKey();
}

void StuffKeys(std::string_view text) {
  ConsoleState& s = State();
  Pump(s);  // keys already typed are emptied out with the rest
  s.typeahead.Stuff(text);
}

HotKeyAction SetHotKey(int code, HotKeyAction action) {
  auto& keys = State().hot_keys;
  HotKeyAction previous;
  if (auto it = keys.find(code); it != keys.end()) {
    previous = std::move(it->second);
    keys.erase(it);
  }
  if (action) keys[code] = std::move(action);
  return previous;
}

HotKeyAction HotKey(int code) {
  auto& keys = State().hot_keys;
  auto it = keys.find(code);
  return it == keys.end() ? HotKeyAction() : it->second;
}

}  // namespace skelbo2::console
