"""What the reference comparisons share: finding the program under test and running it on
their sentences, one result line a sentence."""

import argparse
import os
import subprocess

SKIPPED = 77   # the exit status ctest takes as a skipped test


def program_or_none():
    """The path of vell in the directory given by --programs, or None (told) when there is none."""
    parser = argparse.ArgumentParser()
    parser.add_argument('--programs', required=True)
    options = parser.parse_args()
    program = os.path.join(options.programs, 'vell')
    if not os.access(program, os.X_OK):
        print('skipped: no program at', program)
        return None
    return program


def result_lines(program, lines, count):
    """The output lines of the program fed `lines`, or None (told, with the first error line)
    when it did not write exactly `count` of them."""
    run = subprocess.run([program, '/s'], input=('\n'.join(lines) + '\n').encode('latin-1'),
                         capture_output=True, timeout=600)
    output = run.stdout.decode('latin-1').split('\n')
    if output and output[-1] == '':
        output.pop()
    if len(output) != count:
        print('expected %d result lines, got %d' % (count, len(output)))
        for line in output:
            if line.startswith('\xb3'):
                print('first error:', line)
                break
        return None
    return output
