#!/usr/bin/env python3
"""Doxygen input filter for the public headers (docs/Doxyfile, FILTER_PATTERNS).

The headers are documented with plain // comments, written to be read in the header.
This filter shows them to Doxygen as documentation without changing the files:
  - the comment at the top of a header (before its first line of code) documents the
    file, and the module's main header's top comment also the module (a group named
    after the folder); every header's declarations belong to its module's group;
  - a block of // lines directly above a declaration documents that declaration, and
    the declarations right after it that it evidently also speaks for: overloads, a
    getter and its setter, a run of enumerations, tables or type aliases;
  - a // comment after code on the same line documents that member (///<), and the
    // lines aligned under it continue it;
  - blocks followed by a blank line (section titles) stay plain comments.
Comment text is escaped for Doxygen (\\ @ < > & # % $), and lines indented under a
comment's margin (tables, examples) stay as written (verbatim).
Doxygen's line numbers are a few lines past the header's (the lines added at the top).
"""
import os
import re
import sys

# The header that speaks for a module, when the shortest name does not.
MAIN_HEADER = {"core": "KYR_kyrbase_core.h"}

ESCAPES = {c: "\\" + c for c in "\\@<>&#%$"}


def escape(text):
    return "".join(ESCAPES.get(c, c) for c in text)


def split_comment(line):
    """(code, comment text or None) for a line, ignoring // inside literals."""
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                i += 2
                continue
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif line.startswith("//", i):
            return line[:i], line[i + 2:]
        i += 1
    return line, None


def is_comment_line(line):
    return line.lstrip().startswith("//")


def comment_body(line):
    body = line.lstrip()[2:]
    return body[1:] if body.startswith(" ") else body


def render_block(bodies, prefix):
    """Doc lines for comment bodies: prose escaped, indented lines verbatim."""
    out = []
    verbatim = False
    for i, body in enumerate(bodies):
        indented = body.startswith("  ") and body.strip()
        if indented and not verbatim:
            out.append(prefix + " \\verbatim " + body)
            verbatim = True
        elif verbatim and not indented:
            # Close on the last verbatim line: the closing text takes no line of its own.
            out[-1] += " \\endverbatim"
            verbatim = False
            out.append(prefix + " " + escape(body))
        elif verbatim:
            out.append(prefix + " " + body)
        else:
            out.append(prefix + " " + escape(body))
    if verbatim:
        out[-1] += " \\endverbatim"
    return out


def declaration_run(lines, start):
    """How many lines of declarations at one indentation follow from start, up to a blank
    line or a comment, when the comment above them speaks for each of them (see alike):
    they become a member group that shares it.
    A declaration may go on over lines indented deeper; one with a body of its own ends
    the run. 0 when the run holds only one declaration."""
    indent = len(lines[start]) - len(lines[start].lstrip())
    end = start
    statements = []
    while end < len(lines):
        line = lines[end]
        stripped = line.strip()
        if not stripped or stripped.startswith("//") or stripped.startswith("#"):
            break
        if len(line) - len(line.lstrip()) != indent:
            break
        if stripped.startswith(("}", "public:", "private:", "protected:")):
            break
        # The declaration's last line: the next line at its indentation, or deeper ones.
        last = end
        while not split_comment(lines[last])[0].rstrip().endswith((";", "}")):
            last += 1
            if last >= len(lines) or len(lines[last]) - len(lines[last].lstrip()) <= indent:
                last = None
                break
        if last is None:
            break  # a body of its own (a class, a long enumeration): not in the group
        statements.append(" ".join(l.strip() for l in lines[end:last + 1]))
        end = last + 1
    return end - start if len(statements) > 1 and alike(statements) else 0


def declared(statement):
    """(kind, name, is_function) of a declaration: the name it declares and the text
    before it, numbers ignored (TXmlNames<3> and TXmlNames<5> are one kind)."""
    code = split_comment(statement)[0]
    call = re.search(r"(~?[A-Za-z_]\w*)\s*\(", code)
    head = re.split(r"\s=\s|\s\{|;|\s:\s", code, 1)[0]
    if call and (len(call.group(0)) and code.find(call.group(0)) < len(head)):
        return code[:call.start()].strip(), call.group(1), True
    names = re.findall(r"[A-Za-z_]\w*", head)
    name = names[-1] if names else ""
    return re.sub(r"\d+", "N", head[:head.rfind(name)].strip()), name, False


def alike(statements):
    """Whether one comment can speak for all the declarations: overloads of one name, a
    getter and its setter (X and SetX), or declarations of one kind that are no
    functions (enumerations, tables, type aliases)."""
    found = [declared(s) for s in statements]
    names = [name for _, name, _ in found]
    if len(set(names)) == 1:
        return True
    if len(found) == 2 and all(f for _, _, f in found) and names[1] == "Set" + names[0]:
        return True
    return not any(f for _, _, f in found) and len({kind for kind, _, _ in found}) == 1


def main_header(folder):
    if os.path.basename(folder) in MAIN_HEADER:
        return MAIN_HEADER[os.path.basename(folder)]
    names = [n for n in os.listdir(folder) if re.fullmatch(r"KYR_\w+\.h", n)]
    return min(names, key=lambda n: (len(n), n))


def filter_header(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    folder = os.path.dirname(os.path.abspath(path))
    group = os.path.basename(folder)
    is_main = os.path.basename(path) == main_header(folder)
    out = []
    i = 0
    n = len(lines)

    # The top comment documents the file and, in the main header, the module.
    top = []
    while i < n and is_comment_line(lines[i]):
        top.append(comment_body(lines[i]))
        i += 1
    rendered = render_block(top, "///")
    if is_main:
        found = None
        for name in sorted(os.listdir(folder)):
            if re.fullmatch(r"KYR_\w+\.h", name) and not found:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    found = re.search(r"^namespace (KYR_\w+)", f.read(), re.M)
        title = "%s (%s)" % (group, found.group(1)) if found else group
        out.append("/// \\defgroup %s %s" % (group, title))
        out.extend(rendered)
        out.append("")
    out.append("/// \\file")
    out.extend(rendered)
    out.append("")
    out.append("/** \\addtogroup %s\n @{ */" % group)
    trailing_column = None  # column of the last line's trailing comment
    while i < n:
        line = lines[i]
        if is_comment_line(line):
            start = i
            while i < n and is_comment_line(lines[i]):
                i += 1
            block = lines[start:i]
            column = len(line) - len(line.lstrip())
            if trailing_column is not None and column == trailing_column:
                # Continuation of the trailing comment above.
                out.extend(" " * column + "///< " + escape(comment_body(b)) for b in block)
                trailing_column = None
                continue
            trailing_column = None
            follows_code = i < n and lines[i].strip() and not lines[i].lstrip().startswith("#")
            if follows_code:
                indent = " " * column
                run = declaration_run(lines, i)
                if run > 1:
                    out.append(indent + "///@{")
                out.extend(indent + r for r in render_block([comment_body(b) for b in block], "///"))
                if run > 1:
                    out.extend(lines[i:i + run])
                    out.append(indent + "///@}")
                    i += run
            else:
                out.extend(block)
            continue
        code, comment = split_comment(line)
        if comment is not None and code.strip() and not code.lstrip().startswith("}"):
            trailing_column = len(code)
            text = comment[1:] if comment.startswith(" ") else comment
            out.append(code + "///< " + escape(text))
        else:
            trailing_column = None
            out.append(line)
        i += 1
    out.append("/** @} */")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    filter_header(sys.argv[1])
