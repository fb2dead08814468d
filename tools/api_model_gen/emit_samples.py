"""Emits a sample JSON body of every value class (all fields, and required fields only) for the
schema-driven round-trip test. Values are in the exact form that writing gives back."""
import json


class Sampler:
    def __init__(self, schema):
        self.schema = schema
        self.counter = 0

    def next(self):
        self.counter += 1
        return self.counter

    def value(self, t, name, full, depth):
        n = self.next()
        if t.kind == "primitive":
            if t.name == "string":
                return f"{name}-{n}"
            if t.name == "int":
                return 9007199254740993 + n if n % 2 else -n
            if t.name == "bool":
                return n % 2 == 0
            if t.name == "datetime":
                return f"2024-03-{1 + n % 28:02d}T10:15:30.{n % 1000:03d}456Z" if n % 2 else "2023-12-31T23:59:59.000Z"
            if t.name == "json":
                return {"b": n, "a": [True, None, "x"], "c": {"d": 1.5}}
        if t.kind == "enum":
            values = self.schema.enums[t.name]
            return values[n % len(values)]
        if t.kind == "class":
            return self.sample(self.schema.classes[t.name], full and depth < 3, depth + 1)
        if t.kind in ("list", "set"):
            return [self.value(t.element, name, full, depth) for _ in range(2)]
        if t.kind == "map":
            return {f"key{n}a": self.value(t.element, name, full, depth),
                    f"key{n}b": self.value(t.element, name, full, depth)}
        raise ValueError(t)

    def sample(self, cls, full, depth=0):
        if cls.kind == "oneOf":
            return self.wrapper_sample(cls, full, depth)
        body = {}
        for f in cls.wire_fields():
            if f.required or full:
                body[f.key] = self.value(f.type, f.name, full, depth)
        return body

    def wrapper_sample(self, cls, full, depth):
        disc = cls.discriminator
        if disc is not None:
            key, member = next(iter(disc["mapping"].items()))
            body = self.sample(self.schema.classes[member], full, depth)
            body[disc["key"]] = key
            return body
        for member in cls.members:
            body = self.sample(self.schema.classes[member], full, depth)
            if [m for m in cls.members if self.matches(self.schema.classes[m], body)] == [member]:
                return body
        raise ValueError(f"no member of {cls.name} has a sample that only it reads")

    def matches(self, cls, body):
        """Whether reading `body` as `cls` would succeed (close enough for choosing samples)."""
        if not isinstance(body, dict):
            return False
        for f in cls.fields:
            if f.key in body and body[f.key] is not None:
                if not self.fits(f.type, body[f.key]):
                    return False
            elif f.required and not self.builds_empty(f.type):
                return False
        return True

    def fits(self, t, value):
        if t.kind == "primitive":
            return {"string": isinstance(value, str), "int": isinstance(value, int) and not isinstance(value, bool),
                    "bool": isinstance(value, bool), "datetime": isinstance(value, str), "json": True}[t.name]
        if t.kind == "enum":
            return value in self.schema.enums[t.name]
        if t.kind == "class":
            cls = self.schema.classes[t.name]
            if cls.kind == "oneOf":
                return sum(self.matches(self.schema.classes[m], value) for m in cls.members) == 1
            return self.matches(cls, value)
        if t.kind in ("list", "set"):
            return isinstance(value, list) and all(self.fits(t.element, v) for v in value)
        if t.kind == "map":
            return isinstance(value, dict) and all(self.fits(t.element, v) for v in value.values())
        return False

    def builds_empty(self, t):
        if t.kind in ("list", "set", "map"):
            return True
        if t.kind == "class":
            cls = self.schema.classes[t.name]
            return cls.kind != "oneOf" and all(not f.required or self.builds_empty(f.type) for f in cls.fields)
        return False


def emit_samples(schema):
    sampler = Sampler(schema)
    cases = []
    for cls in schema.concrete():
        cases.append({"class": cls.wire_name, "variant": "full", "json": sampler.sample(cls, True)})
        cases.append({"class": cls.wire_name, "variant": "required", "json": sampler.sample(cls, False)})
    return json.dumps(cases, indent=1) + "\n"
