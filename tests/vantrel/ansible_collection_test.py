"""The collection vantrel.adapters as Ansible's own tools see it: ansible-doc
renders both modules, Ansible's module validator (validate-modules, from
Debian's ansible-core, run offline) finds nothing, and ansible-galaxy builds
the collection from the source tree and installs it offline."""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

try:
    import yaml
except ImportError:  # comes with ansible-core
    yaml = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ansible_env import COLLECTIONS, ansible_env  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ansible"))
MODULES = ("vantrel_adapter", "vantrel_adapter_info")
# ansible-test runs this validator in a virtual environment it fills from the
# network; Debian's python3-voluptuous lets it run as it is.
VALIDATOR = "/usr/lib/python3/dist-packages/ansible_test/_util/controller/sanity/validate-modules/validate.py"


def project_version():
    with open(os.path.join(SOURCE, "..", "CMakeLists.txt")) as f:
        version = re.search(r"^project\(vantrel VERSION ([\d.]+)", f.read(), re.M).group(1)
    parts = version.split(".") + ["0", "0"]
    return ".".join(parts[:3])


def collection_copy(root):
    """The source tree's collection where Ansible looks for it: ROOT/ansible_collections/vantrel/adapters."""
    path = os.path.join(root, "ansible_collections", "vantrel", "adapters")
    shutil.copytree(SOURCE, path, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
    return path


def validate(collection):
    """validate-modules' errors over the collection's modules, less those its
    sanity ignore file lists: [(path, code, message)]."""
    paths = ["plugins/modules/%s.py" % m for m in MODULES]
    p = subprocess.run(["/usr/bin/python3", VALIDATOR, "--format", "json", "--arg-spec",
                        "--collection", "ansible_collections/vantrel/adapters",
                        "--collection-version", project_version(), *paths],
                       cwd=collection, capture_output=True, text=True, timeout=120,
                       env=dict(ansible_env(tempfile.gettempdir()),
                                ANSIBLE_COLLECTIONS_PATH=os.path.dirname(os.path.dirname(os.path.dirname(collection)))))
    if p.returncode not in (0, 3) or p.stderr.strip():
        raise AssertionError("validate-modules failed (%d): %s" % (p.returncode, p.stderr))
    ignored = set()
    ignore_file = os.path.join(collection, "tests", "sanity", "ignore-2.14.txt")
    if os.path.exists(ignore_file):
        with open(ignore_file) as f:
            for line in f:
                path, check = line.split("#")[0].split()
                ignored.add((path, check.split(":", 1)[1]))
    return [(path, e["code"], e["msg"]) for path, found in json.loads(p.stdout).items()
            for e in found["errors"] if (path, e["code"]) not in ignored]


def have(*tools):
    return all(shutil.which(t) for t in tools)


@unittest.skipUnless(yaml, "needs PyYAML (python3-yaml)")
class Collection(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vantrel-collection-")
        self.env = ansible_env(self.work)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def doc(self, collections, module):
        env = dict(self.env, ANSIBLE_COLLECTIONS_PATH=collections)
        text = subprocess.run(["ansible-doc", "vantrel.adapters." + module], env=env, capture_output=True,
                              text=True, timeout=120)
        data = subprocess.run(["ansible-doc", "--json", "vantrel.adapters." + module], env=env,
                              capture_output=True, text=True, timeout=120)
        return text, data

    @unittest.skipUnless(have("ansible-doc") and os.path.isdir(COLLECTIONS), "needs ansible-doc and the build")
    def test_ansible_doc_renders_both_modules_built_and_from_source(self):
        collection_copy(self.work)
        for collections in (COLLECTIONS, self.work):
            for module in MODULES:
                with self.subTest(collections=collections, module=module):
                    text, data = self.doc(collections, module)
                    self.assertEqual((text.returncode, text.stderr), (0, ""), text.stdout)
                    self.assertIn("> VANTREL.ADAPTERS.%s " % module.upper(), text.stdout)
                    for section in ("OPTIONS (= is mandatory):", "EXAMPLES:", "RETURN VALUES:"):
                        self.assertIn(section, text.stdout)
                    self.assertIn("= port", text.stdout)  # port is required: 'all' is said, not assumed
                    doc = json.loads(data.stdout)["vantrel.adapters." + module]
                    self.assertIn("adapters", doc["return"])
                    self.assertIn("port: all", doc["examples"])
        text, data = self.doc(COLLECTIONS, "vantrel_adapter")
        doc = json.loads(data.stdout)["vantrel.adapters.vantrel_adapter"]
        self.assertEqual(sorted(doc["doc"]["options"]),
                         ["ledger", "manifest", "pin", "port", "profile", "settings", "strict", "vantrel"])
        # The examples give the PIN through its option, from Vault, never in settings.
        self.assertIn("pin: \"{{ vault_adapter_pin }}\"", doc["examples"])
        self.assertIn("ansible-vault encrypt_string", doc["examples"])
        for task in yaml.safe_load(doc["examples"]):
            args = task.get("vantrel.adapters.vantrel_adapter") or {}
            self.assertNotIn("pin", args.get("settings") or {}, task)

    @unittest.skipUnless(have("ansible-playbook") and os.path.isdir(COLLECTIONS), "needs ansible-playbook")
    def test_the_shipped_playbooks_are_sound(self):
        inventory = os.path.join(self.work, "hosts")
        with open(inventory, "w") as f:
            f.write("[gateways]\ngw1 ansible_connection=local\n")
        for playbook in sorted(glob.glob(os.path.join(SOURCE, "playbooks", "*.yml"))):
            with self.subTest(playbook=os.path.basename(playbook)):
                p = subprocess.run(["ansible-playbook", "--syntax-check", "-i", inventory, playbook],
                                   env=self.env, capture_output=True, text=True, timeout=120)
                self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
                self.assertNotIn("WARNING", p.stderr)
                with open(playbook) as f:
                    for play in yaml.safe_load(f):
                        for task in play["tasks"]:
                            args = task.get("vantrel.adapters.vantrel_adapter") or {}
                            self.assertNotIn("pin", args.get("settings") or {}, task)

    @unittest.skipUnless(os.path.exists(VALIDATOR) and have("ansible-doc"), "needs Debian's ansible-test")
    def test_validate_modules_finds_nothing_and_would_find_a_fault(self):
        try:
            import voluptuous  # noqa: F401
        except ImportError:
            if subprocess.run(["/usr/bin/python3", "-c", "import voluptuous"]).returncode != 0:
                self.skipTest("needs python3-voluptuous")
        collection = collection_copy(os.path.join(self.work, "clean"))
        self.assertEqual(validate(collection), [])

        # The validator does see faults here: an option the documentation
        # lacks, and documentation YAML cannot read.
        broken = collection_copy(os.path.join(self.work, "broken"))
        path = os.path.join(broken, "plugins", "modules", "vantrel_adapter.py")
        with open(path) as f:
            text = f.read()
        text = text.replace('            vantrel=dict(type="path", default="vantrel"),',
                            '            vantrel=dict(type="path", default="vantrel"),\n'
                            '            patience=dict(type="int"),')
        with open(path, "w") as f:
            f.write(text)
        info = os.path.join(broken, "plugins", "modules", "vantrel_adapter_info.py")
        with open(info) as f:
            text = f.read()
        with open(info, "w") as f:
            f.write(text.replace("each with C(vantrel read), for", "each with C(vantrel read): for", 1))
        codes = sorted(set((os.path.basename(p), c) for p, c, _ in validate(broken)))
        self.assertIn(("vantrel_adapter.py", "undocumented-parameter"), codes)
        self.assertIn(("vantrel_adapter_info.py", "documentation-syntax-error"), codes)

    @unittest.skipUnless(have("ansible-galaxy", "ansible-doc"), "needs ansible-galaxy")
    def test_galaxy_builds_from_the_source_tree_and_installs_offline(self):
        out = os.path.join(self.work, "out")
        p = subprocess.run(["ansible-galaxy", "collection", "build", "--output-path", out, SOURCE],
                           env=self.env, capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        [tarball] = glob.glob(os.path.join(out, "*.tar.gz"))
        self.assertEqual(os.path.basename(tarball), "vantrel-adapters-%s.tar.gz" % project_version())
        with tarfile.open(tarball) as t:
            names = set(t.getnames())
            manifest = json.load(t.extractfile("MANIFEST.json"))["collection_info"]
        for wanted in ("plugins/modules/vantrel_adapter.py", "plugins/modules/vantrel_adapter_info.py",
                       "plugins/module_utils/vantrel.py", "meta/runtime.yml", "README.md", "LICENSE",
                       "FILES.json", "playbooks/report.yml"):
            self.assertIn(wanted, names)
        self.assertNotIn("CMakeLists.txt", names)
        self.assertEqual((manifest["namespace"], manifest["name"], manifest["version"]),
                         ("vantrel", "adapters", project_version()))

        target = os.path.join(self.work, "installed")
        p = subprocess.run(["ansible-galaxy", "collection", "install", "--offline", "-p", target, tarball],
                           env=self.env, capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)
        text, _ = self.doc(target, "vantrel_adapter_info")
        self.assertEqual(text.returncode, 0, text.stderr)
        p = subprocess.run(["ansible-galaxy", "collection", "list", "vantrel.adapters", "-p", target],
                           env=dict(self.env, ANSIBLE_COLLECTIONS_PATH=target),
                           capture_output=True, text=True, timeout=120)
        self.assertRegex(p.stdout, r"vantrel\.adapters +%s" % re.escape(project_version()))


if __name__ == "__main__":
    unittest.main()
