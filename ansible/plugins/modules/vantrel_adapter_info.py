#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (c) 2026 the Vantrel serial adapter tools contributors
# SPDX-License-Identifier: MIT

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: vantrel_adapter_info
short_description: List the Bluetooth serial adapters on a host and their settings
version_added: "1.0.0"
description:
  - Finds the first- and second-generation Bluetooth serial adapters on a
    host's serial ports with C(vantrel detect) and reads every setting of
    each with C(vantrel read), for inventories and audits.
  - Read only. Only queries reach the adapters, in check mode as without it.
  - The PIN is always masked.
options:
  port:
    description:
      - The ports to look at (C(COM3), C(/dev/ttyUSB0)), or C(all) for
        every serial port of the host.
      - A scan sends probes to every serial port, a GPS receiver or modem
        included, so C(all) is never assumed; an empty list is refused.
      - With C(all), ports where no adapter answers are left out, and those
        the scan skipped (the kernel console, a port another program holds)
        are listed as C(skipped) with the reason; any other port without an
        adapter read is listed with its status and gives a warning.
    type: list
    elements: str
    required: true
  vantrel:
    description: The vantrel program to run.
    type: path
    default: vantrel
notes:
  - Runs C(vantrel) on the managed host, which needs access to the serial
    ports (the C(dialout) group, or C(become)).
attributes:
  check_mode:
    description: The module changes nothing and runs in check mode as without it.
    support: full
  diff_mode:
    description: Nothing to show.
    support: none
requirements:
  - vantrel
seealso:
  - module: vantrel.adapters.vantrel_adapter
author:
  - Vantrel serial adapter tools contributors (@vantrel)
"""

EXAMPLES = r"""
- name: The adapters of this host
  vantrel.adapters.vantrel_adapter_info:
    port: all
  register: found

# One report of a whole fleet's adapters, written on the controller.
- name: Every gateway's adapters
  hosts: gateways
  gather_facts: false
  tasks:
    - name: Read the adapters
      vantrel.adapters.vantrel_adapter_info:
        port: all
      register: found
      become: true

    - name: One report for the fleet
      ansible.builtin.copy:
        dest: adapters-report.json
        mode: "0644"
        content: >-
          {{ dict(ansible_play_hosts
                  | zip(ansible_play_hosts | map('extract', hostvars, ['found', 'adapters'])))
             | to_nice_json }}
      delegate_to: localhost
      run_once: true
"""

RETURN = r"""
adapters:
  description: One entry per adapter found, and per port named or skipped, in port order.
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
    usb_serial:
      description: The serial number of the port's USB device, or null.
      type: str
      sample: A10KQ3RT
    status:
      description: C(ok) when the adapter was read; otherwise vantrel's status for the port.
      type: str
      sample: ok
    error:
      description: Why the port could not be read, or null.
      type: str
    generation:
      description: The adapter's generation, 1 or 2.
      type: int
      sample: 1
    baud:
      description: The rate at which the adapter answered.
      type: int
      sample: 115200
    address:
      description: The adapter's own Bluetooth address.
      type: str
      sample: 0013EF00A001
    firmware:
      description: The firmware the adapter reports (second generation), or null.
      type: str
      sample: Firmware V3.00(0)
    settings:
      description: Every setting the adapter reports, in vantrel's common keys, the PIN masked.
      type: dict
      sample: {name: Till-A001, pin: "********", uart_baud: 9600, role: slave}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.vantrel.adapters.plugins.module_utils.vantrel import (
    masked,
    port_list,
    run_json,
)

FIELDS = ("port", "device", "usb_serial", "status", "error", "generation", "baud", "address", "firmware",
          "settings")


def entry(result, usb):
    """One adapter's fields; the USB serial number found by its device."""
    values = dict((f, result.get(f)) for f in FIELDS)
    values["usb_serial"] = usb.get(result.get("device"))
    values["settings"] = masked(values["settings"])
    return values


def main():
    module = AnsibleModule(
        argument_spec=dict(
            port=dict(type="list", elements="str", required=True),
            vantrel=dict(type="path", default="vantrel"),
        ),
        supports_check_mode=True,
    )
    ports = port_list(module)
    scan = not ports

    rc, listed, err = run_json(module, ["ports"])
    if listed is None:
        module.fail_json(msg="vantrel ports gave no list: %s" % (err or "exit status %d" % rc))
    usb = dict((p.get("device"), (p.get("usb") or {}).get("serial")) for p in listed)

    rc, detected, err = run_json(module, ["detect", "--"] + ports)
    if detected is None:
        module.fail_json(msg="vantrel detect gave no result: %s" % (err or "exit status %d" % rc))

    # Adapters that answered are read in groups of one generation and rate,
    # so that none is probed a second time.
    groups = {}
    found = {}
    for d in detected:
        if d.get("status") == "ok" and d.get("generation") and d.get("baud"):
            groups.setdefault((d["generation"], d["baud"]), []).append(d["port"])
        else:
            found[d.get("port")] = entry(d, usb)
    for (generation, baud), group in sorted(groups.items()):
        args = ["read", "--generation", str(generation), "--baud", str(baud), "--"] + group
        rc, read, err = run_json(module, args)
        if read is None:
            module.fail_json(msg="vantrel read gave no result: %s" % (err or "exit status %d" % rc))
        for r in read:
            found[r.get("port")] = entry(r, usb)

    adapters = []
    for d in detected:
        a = found.get(d.get("port"))
        if a is None:
            continue
        if scan and a["status"] == "no_answer":
            continue  # a port without an adapter is no news in a scan
        # A scan leaves out a port it must not probe (the console, one in
        # use), and says why; a port named, or one that failed, is a warning.
        if a["status"] != "ok" and not (scan and a["status"] == "skipped"):
            module.warn("%s: %s" % (a["port"], a["error"] or a["status"]))
        adapters.append(a)
    module.exit_json(changed=False, adapters=adapters)


if __name__ == "__main__":
    main()
