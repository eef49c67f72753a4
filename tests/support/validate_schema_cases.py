#!/usr/bin/env python3
"""Validates decoding cases against the program's JSON Schemas with python3-jsonschema.

usage: validate_schema_cases.py SCHEMA_DIR CASES.jsonl
Each line of CASES holds {"source", "document", "text", "verdict"}, the verdict being the
decoder's: "ok", "fails" or "syntax". Prints every case where the schema disagrees and exits 1
if there is one. Cases that fall under the rules a schema cannot say (not JSON, repeated member
names) are counted apart, never compared.
"""
import json
import sys
from collections import Counter

from jsonschema import Draft202012Validator


class Repeated(Exception):
    pass


def no_repeats(pairs):
    keys = [k for k, _ in pairs]
    if len(set(keys)) != len(keys):
        raise Repeated()
    return dict(pairs)


def refuse_constant(name):
    raise ValueError("not JSON: " + name)


def main():
    schema_dir, cases_file = sys.argv[1], sys.argv[2]
    validators = {}
    with open(cases_file, encoding="utf-8") as f:
        cases = [json.loads(line) for line in f if line.strip()]
    compared = Counter()
    apart = Counter()
    disagreements = []
    for case in cases:
        document = case["document"]
        if document not in validators:
            with open(f"{schema_dir}/{document}.json", encoding="utf-8") as f:
                schema = json.load(f)
            Draft202012Validator.check_schema(schema)
            validators[document] = Draft202012Validator(schema)
        try:
            value = json.loads(case["text"], object_pairs_hook=no_repeats, parse_constant=refuse_constant)
        except Repeated:
            apart["repeated member names"] += 1
            continue
        except ValueError:
            if case["verdict"] != "syntax":
                disagreements.append((case, "Python cannot parse it, the decoder says " + case["verdict"]))
            else:
                apart["not JSON"] += 1
            continue
        if case["verdict"] == "syntax":
            # Python's parser is laxer than strict JSON in places (lone surrogates, for one).
            apart["not strict JSON"] += 1
            continue
        errors = sorted(validators[document].iter_errors(value), key=lambda e: list(e.absolute_path))
        valid = not errors
        compared[document] += 1
        if valid != (case["verdict"] == "ok"):
            why = errors[0].message if errors else "the schema accepts it"
            disagreements.append((case, f"decoder: {case['verdict']}, schema: {why}"))
    for case, why in disagreements:
        print(f"DISAGREE [{case['document']}, from {case['source']}] {why}\n    {case['text']}")
    print("compared:", dict(sorted(compared.items())), "apart:", dict(sorted(apart.items())))
    missing = [d for d in validators if compared[d] == 0]
    if missing:
        print("no case compared for", missing)
        return 1
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
