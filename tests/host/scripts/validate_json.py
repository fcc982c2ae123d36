#!/usr/bin/env python3
"""validate_json.py SCHEMA INSTANCE...: exit 0 when every instance is valid against SCHEMA,
1 with the first error of each invalid one, 3 when jsonschema is missing."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed (scripts/setup.sh installs it)", file=sys.stderr)
    sys.exit(3)

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
validator_class = jsonschema.Draft202012Validator
validator_class.check_schema(schema)
validator = validator_class(schema)
status = 0
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        instance = json.load(f)
    errors = sorted(validator.iter_errors(instance), key=lambda e: list(e.path))
    if errors:
        e = errors[0]
        print(f"{path}: {'/'.join(map(str, e.path))}: {e.message}", file=sys.stderr)
        status = 1
sys.exit(status)
