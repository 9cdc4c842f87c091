"""The harness and the Qt widget set together: a small demo program in Xvfb,
driven by real pointer and key events, read back through the geometry file."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

TITLE = "Peer demo \u00e9"


class HarnessTest(unittest.TestCase):
    def setUp(self):
        self.x = harness.XSession("harness")
        demo = os.path.join(self.x.build_dir, "tests", "vcl_qt_demo")
        if not os.access(demo, os.X_OK):
            self.x.close()
            self.skipTest(f"{demo} not built")
        self.app = self.x.start([demo])
        self.app.wait_window(TITLE)

    def tearDown(self):
        self.x.close()

    def test_controls_are_where_the_file_says_and_take_real_input(self):
        app = self.app
        form = app.wait_control("DemoForm")  # the file follows the map by a moment
        self.assertEqual((form.w, form.h), (300, 200))
        self.assertEqual(app.caption("DemoForm"), TITLE)
        check = app.control("cbFlow")
        self.assertEqual((check.x - form.x, check.y - form.y), (16, 16))
        self.assertEqual(check.state, 0)

        app.click("cbFlow")
        app.wait_control("cbFlow", lambda c: c.state == 1, what="check box checked")

        app.click("edName")
        app.type_text("Bt-01")
        app.wait_control("edName", lambda c: c.text == "Bt-01", what="typed text")

        # A drop-down list takes no typed text (letters only search its items).
        app.click("lblStatus")
        app.click("cbParity")
        app.key("Escape")
        app.type_text("xyz")
        self.assertEqual(app.control("cbParity").text, "None")
        self.x.screenshot("typed")

        app.click("btnSave")
        box = app.wait_control("MessageBox", what="message box")
        self.assertEqual(app.geometry().captions["MessageBox"], "Save")
        self.assertIn('Save "Bt-01"?', app.geometry().find("MessageBox").text)
        self.assertGreater(box.w, 0)
        self.x.screenshot("message_box")
        app.click("MessageBox.Yes")
        app.wait_control("lblStatus", lambda c: c.text == "saved", what="the answer")
        self.assertIsNone(app.control("MessageBox"))

    def test_characters_the_keymap_lacks_keep_a_key_of_their_own(self):
        # Lent by xdotool for one press, such a key can mean nothing by the
        # time the program reads the keymap; kept, it means the character.
        app = self.app
        app.click("edName")
        app.type_text("\u00e9t\u00e9-\u00fc")
        app.wait_control("edName", lambda c: c.text == "\u00e9t\u00e9-\u00fc", what="typed text")
        with harness._XConnection(self.x.display) as x:
            keysyms = {s for syms in x.keymap().values() for s in syms}
        self.assertEqual({0xe9, 0xfc} - keysyms, set(), "keysyms no key has")

    def test_the_window_manager_asked_for_manages_the_window(self):
        self.assertEqual(self.x.wm, harness.window_manager())
        self.assertEqual(self.app.managed(), self.x.wm is not None)

    def test_the_close_button_ends_the_program(self):
        self.app.close_window()
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    harness.require_tools()
    unittest.main()
