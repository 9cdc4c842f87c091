# -*- coding: utf-8 -*-
# Copyright (c) 2026 the Vantrel serial adapter tools contributors
# SPDX-License-Identifier: MIT
"""What both modules share: running vantrel, reading its JSON, masking PINs."""

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json

MASK = "********"
# Keys whose values no output shows; only whether they change.
SECRET_KEYS = ("pin",)


def masked(settings):
    """A copy of a settings object with every secret masked."""
    if not isinstance(settings, dict):
        return settings
    return dict((k, MASK if k in SECRET_KEYS and v is not None else v) for k, v in settings.items())


def port_list(module):
    """The PORT arguments for vantrel: none for an explicit C(all)."""
    ports = module.params["port"]
    if not ports:
        module.fail_json(msg="port: name the ports, or 'all' for every adapter a scan finds")
    if "all" in ports:
        if len(ports) > 1:
            module.fail_json(msg="port: 'all' stands alone")
        return []
    if any(not p.strip() for p in ports):
        module.fail_json(msg="port: an empty port name")
    return ports


def run_json(module, args, data=None):
    """vantrel COMMAND --json ARGS...: its exit status, the list it printed
    (None when it printed none) and its stderr."""
    cmd = [module.params["vantrel"], args[0], "--json"] + list(args[1:])
    rc, out, err = module.run_command(cmd, data=data, binary_data=data is not None)
    try:
        parsed = json.loads(out)
    except ValueError:
        parsed = None
    if not isinstance(parsed, list) or not all(isinstance(r, dict) for r in parsed):
        parsed = None
    return rc, parsed, err.strip()
