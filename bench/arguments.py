"""Command-line value types the browser benchmarks share."""

import argparse


def positive(text):
    """A whole number from 1 up, for argparse's type=."""
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"a whole number from 1 up, not {text}")
    return value
