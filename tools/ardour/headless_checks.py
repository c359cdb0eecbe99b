#!/usr/bin/env python3
"""Helpers of the headless Ardour checks (preset_loop.sh, session_reload.sh;
standard library only).

  headless_checks.py frames BACKTRACE              the crashing thread's frames in short (on a
                                                   hang: the main thread's)
  headless_checks.py preset SESSION.ardour NAME [modified-allowed]
                                                   whether the plug-in's state in the session holds
                                                   the factory program NAME (resources/presets.xml)
                                                   and Ardour takes that preset as loaded, unmodified
                                                   (modified-allowed: it may be marked modified)
  headless_checks.py same SAVED.ardour OTHER.ardour
                                                   whether the plug-in's state in OTHER holds the
                                                   values of its state in SAVED
Exit status 1 when the state is not what it should be.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of a check's left in the work tree
from program_picks import plugin_in  # noqa: E402

PRESETS = Path(__file__).resolve().parents[2] / "resources" / "presets.xml"


def short(frame):
    """One gdb frame line without its address, arguments and location, with
    the standard string's name as one writes it."""
    text = re.sub(r"^#\d+\s+(0x[0-9a-f]+ in )?", "", frame.strip())
    text = re.sub(r"\) (at|from) .*$", ")", text)
    text = text.replace("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string")
    text = text.replace("[abi:cxx11]", "")
    # A frame with debug information lists its arguments' values: drop them.
    text = re.sub(r" \([a-z_]\w*=.*\)$", "", text)
    # A lambda called through std::function, or a thread's body: the lambda.
    text = re.sub(r"^std::_Function_handler<.*?, (.*)>::_M_invoke\(.*$", r"\1 (through std::function)", text)
    text = re.sub(r"^std::thread::_State_impl<std::thread::_Invoker<std::tuple<(.*)> > >::_M_run\(\) \(\)$", r"\1 (a thread's body)", text)
    if text.startswith("()") or text.startswith(" ("):
        text = "?? " + text.strip()
    return text if len(text) <= 160 else text[:157] + "..."


def frames(backtrace):
    lines = Path(backtrace).read_text(errors="replace").splitlines()
    if "== crashing thread" in lines:
        start = lines.index("== crashing thread") + 1
        section = lines[start:lines.index("== every thread")] if "== every thread" in lines else lines[start:]
    else:
        # A hang: the main thread is gdb's thread 1.
        section, inside = [], False
        for line in lines:
            if line.startswith("Thread "):
                inside = line.startswith("Thread 1 ")
            elif inside:
                section.append(line)
    shown = [short(line) for line in section if line.startswith("#")]
    if not shown:
        print("    (no backtrace: see " + backtrace + ")")
    for number, text in enumerate(shown):
        print("    #%-2d %s" % (number, text))
    return 0


def same_value(a, b):
    try:
        return abs(float(a) - float(b)) < 1e-6
    except (TypeError, ValueError):
        return a == b


def factory_program(name):
    programs = ElementTree.parse(PRESETS).getroot().findall("preset")
    for index, program in enumerate(programs):
        if program.get("_Name_") == name:
            return index, program[0].attrib
    raise SystemExit("no factory program " + name + " in " + str(PRESETS))


def preset(session, name, modified_allowed=""):
    index, values = factory_program(name)
    modified, label, state = plugin_in(session)
    wrong = ["%s %s (the program has %s)" % (key, state.get(key), value)
             for key, value in values.items() if not same_value(state.get(key), value)]
    if state.get("_Current_") != str(index):
        wrong.append("program %s (%s is %d)" % (state.get("_Current_"), name, index))
    if label not in (name, name[:24]):  # Ardour cuts a VST2 program's name to 24 characters
        wrong.append("Ardour's preset is %r" % label)
    if modified and not modified_allowed:
        wrong.append("Ardour marks the preset modified")
    if wrong:
        print("the plug-in's saved state is not " + name + ": " + "; ".join(wrong))
        return 1
    print("the plug-in's saved state holds " + name + ", and Ardour's preset is it, "
          + ("marked modified" if modified else "unmodified"))
    return 0


def values_of(state):
    """The plug-in's values in its state element: its own attributes and
    those of its children (the program, the logical values)."""
    values = {key: value for key, value in state.attrib.items()}
    for child in state:
        values.update({child.tag + "." + key: value for key, value in child.attrib.items()})
    return values


def same(saved, other):
    before, after = values_of(plugin_in(saved)[2]), values_of(plugin_in(other)[2])
    wrong = ["%s %s (saved %s)" % (key, after.get(key), value)
             for key, value in before.items() if not same_value(after.get(key), value)]
    if wrong:
        print("the plug-in's state differs from the saved one: " + "; ".join(wrong))
        return 1
    print("the plug-in's state holds the saved values")
    return 0


if __name__ == "__main__":
    command, arguments = sys.argv[1], sys.argv[2:]
    sys.exit({"frames": frames, "preset": preset, "same": same}[command](*arguments))
