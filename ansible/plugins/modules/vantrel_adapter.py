#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 the Vantrel serial adapter tools contributors
# SPDX-License-Identifier: MIT

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: vantrel_adapter
short_description: Give Bluetooth serial adapters their settings with vantrel
version_added: "1.0.0"
description:
  - Applies settings to the first- and second-generation Bluetooth serial
    adapters on a host's serial ports through C(vantrel apply), which reads
    each adapter first and writes only the settings that differ.
  - The result is C(changed) only when a setting was written (in check mode,
    when one would be) or a first-generation adapter was restarted to bring
    settings it already stored into force.
  - "Check mode is vantrel's dry run: only queries reach the adapters."
  - Diff mode shows each adapter's settings before and after; a PIN shows as
    masked, marked when it changes.
  - The tool's notes (a key the adapter's generation lacks, a read-only key
    left out) come back as warnings.
options:
  port:
    description:
      - The ports to provision (C(COM3), C(/dev/ttyUSB0)), or C(all) for
        every adapter a scan of all serial ports finds.
      - A scan sends probes to every serial port of the host, a GPS receiver
        or modem included, so C(all) is never assumed; an empty list is
        refused.
    type: list
    elements: str
    required: true
  settings:
    description:
      - The settings in vantrel's common keys (C(name), C(uart_baud),
        C(role), ...; C(vantrel write --help) lists them).
      - Values may hold C({address}), C({address_last4}), C({usb_serial})
        and C({n}) (the adapter's place in this run).
      - Not the PIN, which goes in I(pin) so that it stays out of the logs.
      - Give this, I(profile) or I(pin) alone.
    type: dict
  pin:
    description:
      - The PIN the adapters get, kept out of Ansible's output and logs.
        It joins I(settings) or I(profile), and reaches vantrel in a file
        only its owner may read, never on its command line.
      - Taken as it is, braces too (no placeholders).
      - Quote it. YAML reads unquoted digits as a number, and C(0042) as the
        octal number 34, so a PIN that is not text is refused rather than
        guessed at.
      - Keep it in Ansible Vault, as the examples do.
      - Text; the type is C(raw) only so that a number is refused.
    type: raw
  profile:
    description:
      - A profile on the managed host, JSON (an object of settings, or the
        output of C(vantrel read --json) for one adapter) or TOML
        (C(key = value) lines, at the top or under C([settings])), as
        C(vantrel apply) reads it.
      - With I(pin), the profile holds no PIN of its own.
      - Give this or I(settings).
    type: path
  manifest:
    description:
      - A CSV file on the managed host that gives each adapter its own
        values, found by a column C(address), C(port) or C(usb_serial).
        An adapter the manifest lacks is skipped.
    type: path
  strict:
    description:
      - Fail, before anything is written, when a key is one the adapter's
        generation lacks. Without it such keys are left out with a warning.
    type: bool
    default: false
  ledger:
    description:
      - Append one JSON line per adapter to this file on the managed host
        (the PIN masked). Not written in check mode.
    type: path
  vantrel:
    description: The vantrel program to run.
    type: path
    default: vantrel
notes:
  - Runs C(vantrel) on the managed host, which needs access to the serial
    ports (the C(dialout) group, or C(become)).
  - Every adapter is found and read, and every value checked, before any
    setting goes to any of them.
attributes:
  check_mode:
    description: Only queries reach the adapters.
    support: full
  diff_mode:
    description: One diff per adapter, the PIN masked.
    support: full
requirements:
  - vantrel
seealso:
  - module: vantrel.adapters.vantrel_adapter_info
author:
  - Vantrel serial adapter tools contributors (@vantrel)
"""

EXAMPLES = r"""
# The PIN lives in Ansible Vault, for instance in group_vars/gateways/vault.yml:
#   vault_adapter_pin: "0042"
# made with: ansible-vault encrypt_string --name vault_adapter_pin '0042'

- name: Every adapter on the gateway is named after its address
  vantrel.adapters.vantrel_adapter:
    port: all
    settings:
      name: "Till-{address_last4}"
      uart_baud: 9600
    pin: "{{ vault_adapter_pin }}"

- name: Two ports, each a task of a loop, each with its own diff
  vantrel.adapters.vantrel_adapter:
    port: "{{ item }}"
    settings:
      name: "Dock-{n}"
    pin: "{{ vault_adapter_pin }}"
  loop: [COM3, COM4]

- name: A TOML profile, a PIN, and each adapter's name from a manifest
  vantrel.adapters.vantrel_adapter:
    port: [/dev/ttyUSB0, /dev/ttyUSB1]
    profile: /etc/vantrel/shop.toml
    manifest: /etc/vantrel/adapters.csv
    pin: "{{ vault_adapter_pin }}"
    ledger: /var/log/vantrel-ledger.jsonl
  become: true
"""

RETURN = r"""
adapters:
  description:
    - vantrel's result for each port, the PIN masked.
  returned: always
  type: list
  elements: dict
  contains:
    port:
      description: The port as vantrel names it.
      type: str
      sample: COM3
    device:
      description: The port's device.
      type: str
      sample: /dev/ttyUSB0
    status:
      description:
        - What happened on this port, in vantrel's words. C(ok),
          C(unchanged) and C(skipped) (a port without an adapter in a scan,
          or one the manifest lacks) leave the task as it is; any other
          (C(not_written), C(adapter_changed), C(refused), C(no_answer),
          C(unconfirmed), C(open_failed), C(interrupted)) fails it.
      type: str
      sample: ok
    error:
      description: Why the port failed, or null.
      type: str
    generation:
      description: The adapter's generation, 1 or 2.
      type: int
      sample: 2
    baud:
      description: The rate at which the adapter answered.
      type: int
      sample: 115200
    address:
      description: The adapter's own Bluetooth address.
      type: str
      sample: 0013EF00A001
    written:
      description: Each setting sent (or, in check mode, that would be sent), with its result.
      type: list
      elements: dict
    restarted:
      description: Whether a first-generation adapter was restarted to bring its settings into force.
      type: bool
    notes:
      description: The tool's notes on this port (also given as warnings).
      type: list
      elements: str
    before:
      description: The settings read first.
      type: dict
    after:
      description: The settings read back (in check mode, those that would be).
      type: dict
  sample:
    - port: COM3
      device: /dev/ttyUSB0
      status: ok
      error: null
      generation: 1
      baud: 115200
      address: 0013EF00A001
      written: [{key: name, before: Atrelle-BT, value: Till-A001, result: confirmed, answer: null}]
      restarted: true
      notes: []
      before: {name: Atrelle-BT, pin: "********"}
      after: {name: Till-A001, pin: "********"}
"""

import json
import os
import shutil
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vantrel.adapters.plugins.module_utils.vantrel import (
    MASK,
    SECRET_KEYS,
    masked,
    port_list,
    run_json,
)

# Statuses that leave the adapter as the play wants it.
GOOD = ("ok", "unchanged", "skipped")
# What a written setting's result is when it was (or would be) sent.
SENT = ("confirmed", "would_write")
# vantrel's options as the tool's messages name them, and this module's.
OPTION_NAMES = (("--strict", "strict"), ("--manifest", "manifest"), ("--ledger", "ledger"),
                ("--pin-file", "the pin option"))


def sent_keys(result):
    return set(w.get("key") for w in result.get("written") or [] if w.get("result") in SENT)


def without_secrets(result):
    result = dict(result)
    for member in ("before", "after"):
        result[member] = masked(result.get(member))
    written = []
    for w in result.get("written") or []:
        w = dict(w)
        if w.get("key") in SECRET_KEYS:
            for field in ("value", "before", "answer"):
                if w.get(field) is not None:
                    w[field] = MASK
        written.append(w)
    result["written"] = written
    return result


def diff_of(result):
    """Both sides of one port, a secret masked on both and marked on the
    side after when it was sent: whether it changes is known from what was
    written, never from the values."""
    changing = sent_keys(result)

    def side(settings, after):
        shown = dict(settings or {})
        for key in SECRET_KEYS:
            if key in shown or key in changing:
                shown[key] = MASK + (" (changed)" if after and key in changing else "")
        return "".join("%s: %s\n" % (k, json.dumps(v)) for k, v in sorted(shown.items()))

    port = result.get("port") or "?"
    return {
        "before_header": "%s before" % port,
        "after_header": "%s after" % port,
        "before": side(result.get("before"), False),
        "after": side(result.get("after"), True),
    }


def check_pin(module):
    pin = module.params["pin"]
    if pin is None:
        return None
    if not isinstance(pin, str):
        # The value is a secret: the message says what it is, never what it holds.
        kind = "true or false" if isinstance(pin, bool) else "a number" if isinstance(pin, (int, float)) else \
            "a %s" % type(pin).__name__
        module.fail_json(msg="pin: %s, not text: quote the PIN, as YAML reads unquoted digits as a number "
                             "(with a leading 0 as an octal one)" % kind)
    if not pin:
        module.fail_json(msg="pin: empty")
    if "\n" in pin or "\r" in pin:
        # The tool takes the first line of its PIN file: the rest would be lost.
        module.fail_json(msg="pin: a line break in it")
    return pin


def main():
    module = AnsibleModule(
        argument_spec=dict(
            port=dict(type="list", elements="str", required=True),
            settings=dict(type="dict"),
            # raw, not str: a number YAML made of the PIN is refused, not
            # converted with a warning that would show it.
            pin=dict(type="raw", no_log=True),
            profile=dict(type="path"),
            manifest=dict(type="path"),
            strict=dict(type="bool", default=False),
            ledger=dict(type="path"),
            vantrel=dict(type="path", default="vantrel"),
        ),
        mutually_exclusive=[("settings", "profile")],
        required_one_of=[("settings", "profile", "pin")],
        supports_check_mode=True,
    )
    p = module.params
    settings = p["settings"]
    if settings is not None and "pin" in settings:
        if settings["pin"] is not None:
            module.no_log_values.add(str(settings["pin"]))
        module.fail_json(msg="settings: the PIN goes in the pin option, which is kept out of logs")
    pin = check_pin(module)
    ports = port_list(module)

    # The PIN goes to the tool in a file only its owner may read, never on
    # its command line; settings in a file beside it. Where the tool's
    # messages name these files, they name the options they came from.
    folder = tempfile.mkdtemp(prefix="vantrel-module-")  # mode 0700
    made = {}

    def private_file(name, text, option):
        path = os.path.join(folder, name)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        made[path] = option
        return path

    args = ["apply"]
    profile = p["profile"]
    try:
        if settings is not None or profile is None:
            profile = private_file("settings.json", json.dumps(settings or {}, ensure_ascii=False), "settings")
        if pin is not None:
            args += ["--pin-file", private_file("pin", pin + "\n", "pin")]
    except (OSError, IOError) as e:
        shutil.rmtree(folder, ignore_errors=True)
        module.fail_json(msg="a private file for vantrel: %s" % e)

    def named(text):
        if not text:
            return text
        for path, option in made.items():
            text = text.replace("--pin-file " + path, option).replace(path, option)
        for tool, option in OPTION_NAMES:
            text = text.replace(tool, option)
        return text

    if module.check_mode:
        args.append("--dry-run")
    if p["strict"]:
        args.append("--strict")
    if p["manifest"]:
        args += ["--manifest", p["manifest"]]
    if p["ledger"] and not module.check_mode:
        args += ["--ledger", p["ledger"]]
    args += ["--", profile] + ports
    try:
        rc, results, err = run_json(module, args)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if results is None:
        module.fail_json(msg="vantrel gave no result: %s" % (named(err) or "exit status %d" % rc), rc=rc)

    adapters = []
    for r in results:
        r = without_secrets(r)
        r["error"] = named(r.get("error"))
        r["notes"] = [named(n) for n in r.get("notes") or []]
        adapters.append(r)
    # One warning per note, with every port it was made for.
    notes = {}
    for r in adapters:
        for note in r["notes"]:
            notes.setdefault(note, []).append(r.get("port") or "?")
    for note, where in notes.items():
        module.warn("%s: %s" % (", ".join(where), note))

    # A restart that brought stored settings into force changed the adapter too.
    changed = any(sent_keys(r) or r.get("restarted") is True for r in adapters)
    result = dict(changed=changed, adapters=adapters, rc=rc)
    if module._diff:
        result["diff"] = [diff_of(r) for r in adapters if sent_keys(r)]
    # A port with an error (a skipped one aside) fails the task, whatever its status says.
    failed = [r for r in adapters
              if r.get("status") not in GOOD or (r.get("status") != "skipped" and r.get("error"))]
    if failed or rc != 0:
        reasons = "; ".join("%s: %s" % (r.get("port"), r.get("error") or r.get("status")) for r in failed)
        module.fail_json(msg=reasons or named(err) or "vantrel exited %d" % rc, **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
