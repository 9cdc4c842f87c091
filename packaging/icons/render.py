#!/usr/bin/env python3
"""Renders the PNG icons from the SVGs beside this script, at every size the
install puts in the hicolor theme: python3 render.py. Run it by hand after
changing an SVG and commit the PNGs; the build uses the committed ones, so it
needs no renderer. Uses librsvg and cairo through ctypes (no Python package)."""

import ctypes
import glob
import os

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


class _Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double),
                ("width", ctypes.c_double), ("height", ctypes.c_double)]


def _libraries():
    rsvg = ctypes.CDLL("librsvg-2.so.2")
    cairo = ctypes.CDLL("libcairo.so.2")
    rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
    rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    rsvg.rsvg_handle_render_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p,
                                                 ctypes.POINTER(_Rect), ctypes.c_void_p]
    cairo.cairo_image_surface_create.restype = ctypes.c_void_p
    cairo.cairo_create.restype = ctypes.c_void_p
    cairo.cairo_create.argtypes = [ctypes.c_void_p]
    cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
    cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
    return rsvg, cairo


def render(rsvg, cairo, svg, size, png):
    handle = rsvg.rsvg_handle_new_from_file(svg.encode(), None)
    if not handle:
        raise RuntimeError(f"cannot read {svg}")
    surface = cairo.cairo_image_surface_create(0, size, size)  # CAIRO_FORMAT_ARGB32
    cr = cairo.cairo_create(surface)
    try:
        if not rsvg.rsvg_handle_render_document(handle, cr, ctypes.byref(_Rect(0, 0, size, size)),
                                                None):
            raise RuntimeError(f"cannot render {svg}")
        if cairo.cairo_surface_write_to_png(surface, png.encode()) != 0:
            raise RuntimeError(f"cannot write {png}")
    finally:
        cairo.cairo_destroy(cr)
        cairo.cairo_surface_destroy(surface)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rsvg, cairo = _libraries()
    for svg in sorted(glob.glob(os.path.join(here, "*.svg"))):
        name = os.path.splitext(os.path.basename(svg))[0]
        for size in SIZES:
            folder = os.path.join(here, f"{size}x{size}")
            os.makedirs(folder, exist_ok=True)
            render(rsvg, cairo, svg, size, os.path.join(folder, name + ".png"))


if __name__ == "__main__":
    main()
