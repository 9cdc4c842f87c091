#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Ansible module: Bluetooth serial adapters provisioned with vantrel."""

DOCUMENTATION = r"""
---
module: vantrel_adapter
short_description: Give Bluetooth serial adapters their settings with vantrel
description:
  - Applies settings to the first- and second-generation adapters on a host's
    serial ports through C(vantrel apply), which reads each adapter first and
    writes only the settings that differ.
  - C(changed) is true only when a setting was written (or, in check mode,
    would be). Check mode is vantrel's dry run: only queries reach the adapters.
  - Diff mode shows each adapter's settings before and after.
options:
  port:
    description:
      - The ports to provision (C(COM3), C(/dev/ttyUSB0)), or C(all) for every
        adapter C(vantrel detect) finds.
    type: list
    elements: str
    default: [all]
  settings:
    description:
      - The settings in vantrel's common keys (C(name), C(pin), C(uart_baud),
        ...). Values may hold C({address}), C({address_last4}), C({usb_serial})
        and C({n}). Give this or I(profile).
    type: dict
  pin:
    description:
      - The PIN, kept out of Ansible's logs (a PIN in I(settings) is logged
        with the task's arguments). It joins I(settings) or the profile.
    type: str
  profile:
    description: A profile file (JSON or TOML) on the managed host.
    type: path
  manifest:
    description:
      - A CSV file on the managed host that gives each adapter its own values,
        by a column C(address), C(port) or C(usb_serial).
    type: path
  strict:
    description: Fail when a key is one the adapter's generation lacks.
    type: bool
    default: false
  ledger:
    description: Append one JSON line per adapter to this file on the host.
    type: path
  vantrel:
    description: The vantrel program to run.
    type: path
    default: vantrel
requirements: [vantrel]
author: the Vantrel serial adapter tools contributors
"""

EXAMPLES = r"""
- name: Every adapter on the gateway is named after its address
  vantrel_adapter:
    settings:
      name: "Till-{address_last4}"
      pin: "{{ adapter_pin }}"
      uart_baud: 9600

- name: The adapters of this host get their own names from a manifest
  vantrel_adapter:
    port: [COM3, COM4]
    profile: /etc/vantrel/shop.toml
    manifest: /etc/vantrel/adapters.csv
"""

RETURN = r"""
results:
  description: vantrel's result for each port (port, device, status, error, before, after, written).
  returned: always
  type: list
  elements: dict
"""

import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule

# Statuses that leave the adapter as the play wants it.
GOOD = {"ok", "unchanged", "skipped"}
# A PIN is a secret: play logs and diffs show only whether it changes.
SECRET_KEYS = {"pin"}
MASK = "********"


def masked(settings):
    return {k: (MASK if k in SECRET_KEYS and v is not None else v) for k, v in settings.items()}


def without_secrets(result):
    result = dict(result)
    for member in ("before", "after", "settings"):
        if isinstance(result.get(member), dict):
            result[member] = masked(result[member])
    for w in result.get("written", []) or []:
        if w.get("key") in SECRET_KEYS:
            for field in ("value", "before", "answer"):
                if w.get(field) is not None:
                    w[field] = MASK
    return result


def written_any(result):
    return any(w.get("result") in ("confirmed", "would_write") for w in result.get("written") or [])


def diff_of(result):
    before, after = result.get("before") or {}, result.get("after") or {}

    def shown(settings, tag):
        out = dict(settings)
        # A PIN shows whether it changes, never its value.
        for key in SECRET_KEYS & out.keys():
            out[key] = MASK + (f" ({tag})" if before.get(key) != after.get(key) else "")
        return "".join(f"{k}: {json.dumps(v)}\n" for k, v in sorted(out.items()))

    name = result.get("port", "?")
    return {
        "before_header": f"{name} before",
        "after_header": f"{name} after",
        "before": shown(before, "old"),
        "after": shown(after, "new"),
    }


def load_profile(module, path):
    """A profile the pin option joins: JSON only, as TOML needs a parser the host may lack."""
    try:
        with open(path) as f:
            settings = json.load(f)
    except (OSError, ValueError) as e:
        module.fail_json(msg=f"profile {path}: with the pin option the profile is JSON: {e}")
    if isinstance(settings, dict) and isinstance(settings.get("settings"), dict):
        settings = settings["settings"]
    if not isinstance(settings, dict):
        module.fail_json(msg=f"profile {path}: not an object of settings")
    return settings


def main():
    module = AnsibleModule(
        argument_spec=dict(
            port=dict(type="list", elements="str", default=["all"]),
            settings=dict(type="dict"),
            pin=dict(type="str", no_log=True),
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
    profile = p["profile"]
    made = None
    if p["settings"] is not None or p["pin"] is not None:
        settings = dict(p["settings"] or {})
        if profile:
            settings = load_profile(module, profile)
        if p["pin"] is not None:
            settings["pin"] = p["pin"]
        # Values go to the tool in a file of its own (mode 0600), never through a shell.
        fd, made = tempfile.mkstemp(prefix="vantrel-profile-", suffix=".json")
        with os.fdopen(fd, "w") as f:
            json.dump(settings, f)
        profile = made
    ports = [] if p["port"] == ["all"] else p["port"]
    if any(port == "all" for port in ports):
        module.fail_json(msg="port: 'all' stands alone")
    cmd = [p["vantrel"], "apply", "--json"]
    if module.check_mode:
        cmd.append("--dry-run")
    if p["strict"]:
        cmd.append("--strict")
    if p["manifest"]:
        cmd += ["--manifest", p["manifest"]]
    if p["ledger"] and not module.check_mode:
        cmd += ["--ledger", p["ledger"]]
    cmd += ["--", profile, *ports]
    try:
        rc, out, err = module.run_command(cmd)
    finally:
        if made:
            os.unlink(made)
    try:
        results = [without_secrets(r) for r in json.loads(out)]
    except (ValueError, TypeError, AttributeError):
        module.fail_json(msg=f"vantrel gave no result: {err.strip() or out.strip()}", rc=rc)
    changed = any(written_any(r) for r in results)
    diff = [diff_of(r) for r in results if written_any(r)]
    failed = [r for r in results if r.get("status") not in GOOD]
    if failed or rc not in (0,):
        reasons = "; ".join(f"{r.get('port')}: {r.get('error') or r.get('status')}" for r in failed)
        module.fail_json(msg=reasons or err.strip() or f"vantrel exited {rc}", rc=rc,
                         results=results, changed=changed, diff=diff)
    module.exit_json(changed=changed, results=results, diff=diff)


if __name__ == "__main__":
    main()
