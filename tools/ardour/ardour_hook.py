"""Ardour's ui_scripts file with one editor hook, for the checks by hand of
Ardour 7's GUI (program_picks.py, prompt_cycles.py). Standard library only."""

import base64
from pathlib import Path


def write_hook(lua_file, config, out, name, hook_id):
    """Writes OUT: the hook `name` (Ardour's id `hook_id`), the Lua file with
    `local CONFIG = <config>` before it, called on every signal (the hooks
    act on the 100 ms timer only)."""
    # The callback's state as Ardour stores it: its factory is loaded from
    # source (Lua's load takes source as well as byte code).
    factory = "local CONFIG = " + config + "\n" + Path(lua_file).read_text()
    level = 0
    while ("]" + "=" * level + "]") in factory:
        level += 1
    quoted = "[" + "=" * level + "[" + factory + "]" + "=" * level + "]"
    state = "s = {} s['n'] = '" + name + "' s['s'] = '' s['f'] = " + quoted + " s['a'] = {} "
    encoded = base64.b64encode(state.encode()).decode()
    Path(out).write_text('<?xml version="1.0" encoding="UTF-8"?>\n<UIScripts>\n  <ActionHooks>\n'
                         '    <LuaCallback lua="5.3" id="' + str(hook_id) + '" name="' + name + '" signals="' + "1" * 128
                         + '">' + encoded + '</LuaCallback>\n  </ActionHooks>\n</UIScripts>\n')
