"""Emits the private payload header and the model sources (one per schema file)."""
from cpp_types import cpp_type, category, cap, builder_name, cpp_file, member_type, value_accessor_type


def emit_data_structs(schema, group):
    """The payloads of a group's classes: only the group's own source reads them."""
    out = []
    for cls in schema.group_classes(group):
        n = cls.cpp_name
        out.append(f"struct {n}::Data final : detail::ValueData {{")
        params = ", ".join(f"{member_type(f, schema)} {f.name}In" for f in cls.fields)
        inits = ", ".join(f"{f.name}(std::move({f.name}In))" for f in cls.fields)
        out.append(f"  explicit Data({params}) : {inits} {{}}")
        for f in cls.fields:
            out.append(f"  {member_type(f, schema)} {f.name};")
        out.append(f"  std::string_view className() const override {{ return {n}::kClassName; }}")
        out.append("  bool equals(const detail::ValueData& other) const override;")
        out.append("  int hashCode() const override;")
        out.append("  std::string toString() const override;")
        out.append("};")
        out.append("")
    return out


def emit_data_functions(cls, schema):
    n = cls.cpp_name
    out = [f"bool {n}::Data::equals(const detail::ValueData& other) const {{",
           "  const auto& o = static_cast<const Data&>(other);"]
    conds = " &&\n         ".join(f"{f.name} == o.{f.name}" for f in cls.fields) or "true"
    out.append(f"  return {conds};")
    out.append("}")
    out.append("")
    out.append(f"int {n}::Data::hashCode() const {{")
    out.append("  detail::HashCombiner h;")
    for f in cls.fields:
        out.append(f"  h.add(detail::hashOf({f.name}));")
    out.append("  return h.finish();")
    out.append("}")
    out.append("")
    out.append(f"std::string {n}::Data::toString() const {{")
    out.append(f"  detail::TextFormWriter w({n}::kClassName);")
    for f in cls.fields:
        ref = f.name if f.required else f"*{f.name}"
        if f.secret and f.type.kind == "map":
            line = f'w.rawField("{f.name}", {ref}.maskedText());'
        elif f.secret:
            line = f'w.rawField("{f.name}", std::string(detail::kMaskedText));'
        else:
            line = f'w.field("{f.name}", {ref});'
        out.append(f"  {line}" if f.required else f"  if ({f.name}) {line}")
    out.append("  return w.finish();")
    out.append("}")
    out.append("")
    return out


def emit_value_functions(cls, schema):
    n = cls.cpp_name
    b = builder_name(cls)
    out = [f"{n} {n}::create(const std::function<void({b}&)>& update) {{",
           f"  {b} builder;", "  update(builder);", "  return builder.build();", "}", "",
           f"{n} {n}::rebuild(const std::function<void({b}&)>& update) const {{",
           f"  {b} builder = toBuilder();", "  update(builder);", "  return builder.build();", "}", "",
           f"{b} {n}::toBuilder() const {{", f"  {b} builder;", "  builder.replace(*this);", "  return builder;",
           "}", ""]
    for f in cls.fields:
        out.append(f"{value_accessor_type(f, schema)} {n}::{f.name}() const {{ return m_d->{f.name}; }}")
    out.append("")
    out.append(f"bool {n}::operator==(const {n}& other) const {{")
    out.append("  return m_d == other.m_d || m_d->equals(*other.m_d);")
    out.append("}")
    out.append(f"int {n}::hashCode() const {{ return m_d->hashCode(); }}")
    out.append(f"std::string {n}::toString() const {{ return m_d->toString(); }}")
    out.append(f"std::shared_ptr<const detail::ValueData> {n}::payload() const {{ return m_d; }}")
    out.append(f"{n} {n}::fromPayload(const std::shared_ptr<const detail::ValueData>& payload) {{")
    out.append("  if (!payload || payload->className() != kClassName) throw std::bad_cast();")
    out.append(f"  return {n}(std::static_pointer_cast<const Data>(payload));")
    out.append("}")
    out.append("")
    if cls.kind == "oneOf":
        members = ", ".join(f'"{m}"' for m in cls.members)
        out.append(f"const OneOfTypes& {n}::memberTypes() {{")
        out.append(f"  static const OneOfTypes types{{kClassName, {{{members}}}}};")
        out.append("  return types;")
        out.append("}")
        for i, m in enumerate(cls.members):
            mc = schema.classes[m].cpp_name
            out.append(f"{n} {n}::of(const {mc}& member) {{")
            out.append(f"  return create([&]({b}& b) {{ b.setOneOf(OneOfValue(memberTypes(), {i}, member.payload())); }});")
            out.append("}")
        out.append("")
    return out


def unpacking(signature, *statements):
    """A builder member that moves a held value into the slots before it reads or changes them."""
    return [f"{signature} {{", "  unpack();"] + [f"  {s}" for s in statements] + ["}"]


def emit_slot_functions(f, b, schema):
    """The builder members of one field's slot: its getter, setters and, unless scalar, has/clear."""
    t = cpp_type(f.type, schema)
    c = category(f)
    C = cap(f.name)
    slot = f"m_{f.name}"
    if c == "nested":
        nb = builder_name(schema.classes[f.type.name])
        out = unpacking(f"{nb}& {b}::{f.name}()",
                        f"if (!{slot}) {slot} = std::make_unique<{nb}>();", f"return *{slot};")
        out += unpacking(f"{b}& {b}::set{C}({nb} builder)",
                         f"{slot} = std::make_unique<{nb}>(std::move(builder));", "return *this;")
        out += unpacking(f"{b}& {b}::set{C}(const {t}& value)",
                         f"{slot} = std::make_unique<{nb}>();", f"{slot}->replace(value);", "return *this;")
        out += unpacking(f"{b}& {b}::clear{C}()", f"{slot}.reset();", "return *this;")
        filled = f"{slot} != nullptr"
    elif c == "collection":
        out = unpacking(f"{t}& {b}::{f.name}()", f"if (!{slot}) {slot}.emplace();", f"return *{slot};")
        out += unpacking(f"{b}& {b}::set{C}(std::optional<{t}> value)", f"{slot} = std::move(value);", "return *this;")
        filled = f"{slot}.has_value()"
    else:
        out = unpacking(f"const std::optional<{t}>& {b}::{f.name}()", f"return {slot};")
        out += unpacking(f"{b}& {b}::set{C}(std::optional<{t}> value)", f"{slot} = std::move(value);", "return *this;")
        return out
    held = "true" if f.required else f"m_held->m_d->{f.name}.has_value()"
    out.append(f"bool {b}::has{C}() const {{ return m_held ? {held} : {filled}; }}")
    return out


def emit_builder_functions(cls, schema):
    n = cls.cpp_name
    b = builder_name(cls)
    out = [f"{b}::{b}() = default;", f"{b}::~{b}() = default;", f"{b}::{b}({b}&&) noexcept = default;",
           f"{b}& {b}::operator=({b}&&) noexcept = default;", ""]
    # unpack
    out.append(f"void {b}::unpack() {{")
    out.append("  if (!m_held) return;")
    out.append("  const auto& d = *m_held->m_d;")
    for f in cls.fields:
        c = category(f)
        if c == "nested":
            nb = builder_name(schema.classes[f.type.name])
            if f.required:
                out.append(f"  m_{f.name} = std::make_unique<{nb}>();")
                out.append(f"  m_{f.name}->replace(d.{f.name});")
            else:
                out.append(f"  if (d.{f.name}) {{")
                out.append(f"    m_{f.name} = std::make_unique<{nb}>();")
                out.append(f"    m_{f.name}->replace(*d.{f.name});")
                out.append("  }")
        else:
            out.append(f"  m_{f.name} = d.{f.name};")
    out.append("  m_held.reset();")
    out.append("}")
    out.append("")
    for f in cls.fields:
        out += emit_slot_functions(f, b, schema)
        out.append("")
    # replace / update / build
    out.append(f"{b}& {b}::replace(const {n}& value) {{")
    out.append("  m_held = value;")
    for f in cls.fields:
        out.append(f"  m_{f.name}.reset();")
    out.append("  return *this;")
    out.append("}")
    out.append(f"{b}& {b}::update(const std::function<void({b}&)>& fn) {{")
    out.append("  fn(*this);")
    out.append("  return *this;")
    out.append("}")
    out.append(f"{n} {b}::build() {{")
    out.append("  detail::BuildError error;")
    out.append("  auto value = tryBuild(error);")
    out.append("  if (!value) error.raise();")
    out.append("  return *value;")
    out.append("}")
    out.append("")
    out.append(f"bool {b}::checkSlots(detail::BuildError& error) {{")
    used_error = False
    for f in cls.fields:
        c = category(f)
        if c == "scalar" and f.required:
            used_error = True
            out.append(f"  if (!m_{f.name}) {{")
            out.append("    error.kind = detail::BuildError::Kind::MissingField;")
            out.append(f'    error.message = MissingRequiredFieldError::text({n}::kClassName, "{f.name}");')
            out.append("    return false;")
            out.append("  }")
        elif c == "nested":
            used_error = True
            nb = builder_name(schema.classes[f.type.name])
            if f.required:
                out.append(f"  if (!m_{f.name}) m_{f.name} = std::make_unique<{nb}>();")
                out.append(f"  if (!m_{f.name}->tryBuild(error)) return false;")
            else:
                out.append(f"  if (m_{f.name} && !m_{f.name}->tryBuild(error)) return false;")
        elif c == "collection" and f.required:
            out.append(f"  if (!m_{f.name}) m_{f.name}.emplace();")
    if not used_error:
        out.append("  (void)error;")
    out.append("  return true;")
    out.append("}")
    out.append("")
    out.append(f"void {b}::explainFailure(detail::BuildError& error) {{")
    nested = [f for f in cls.fields if category(f) == "nested"]
    if not nested:
        out.append("  (void)error;")
    else:
        out.append("  detail::BuildError inner;")
    for f in nested:
        nb = builder_name(schema.classes[f.type.name])
        if f.required:
            out.append(f"  if (!m_{f.name}) m_{f.name} = std::make_unique<{nb}>();")
            cond = f"!m_{f.name}->tryBuild(inner)"
        else:
            cond = f"m_{f.name} && !m_{f.name}->tryBuild(inner)"
        out.append(f"  if ({cond}) {{")
        out.append("    error.kind = detail::BuildError::Kind::NestedBuilder;")
        out.append(f'    error.message = NestedBuilderError::text({n}::kClassName, "{f.name}", inner.message);')
        out.append("    return;")
        out.append("  }")
    out.append("}")
    out.append("")
    out.append(f"std::optional<{n}> {b}::tryBuild(detail::BuildError& error) {{")
    out.append("  if (m_held) return m_held;")
    out.append("  if (!checkSlots(error)) {")
    out.append("    explainFailure(error);")
    out.append("    return std::nullopt;")
    out.append("  }")
    args = []
    for f in cls.fields:
        c = category(f)
        if c == "nested":
            if f.required:
                args.append(f"*m_{f.name}->tryBuild(error)")
            else:
                args.append(f"m_{f.name} ? m_{f.name}->tryBuild(error) : std::optional<{cpp_type(f.type, schema)}>()")
        elif f.required:
            args.append(f"std::move(*m_{f.name})")
        else:
            args.append(f"std::move(m_{f.name})")
    out.append(f"  m_held = {n}(std::make_shared<const {n}::Data>({', '.join(args)}));")
    for f in cls.fields:
        out.append(f"  m_{f.name}.reset();")
    out.append("  return m_held;")
    out.append("}")
    out.append("")
    return out


def emit_base_functions(base, schema):
    n = base.name
    d = schema.classes["$" + n]
    out = [f"{d.cpp_name} {n}::toDefault() const {{",
           f"  return std::visit([](const auto& v) -> {d.cpp_name} {{",
           f"    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, {d.cpp_name}>) {{",
           "      return v;",
           "    } else {",
           f"      return {d.cpp_name}::create([&]({builder_name(d)}& b) {{"]
    for f in base.fields:
        C = cap(f.name)
        if category(f) == "nested" and not f.required:
            out.append(f"        if (v.{f.name}()) b.set{C}(*v.{f.name}());")
        else:
            out.append(f"        b.set{C}(v.{f.name}());")
    out += ["      });", "    }", "  }, m_value);", "}", ""]
    return out


def emit_model_source(schema, group):
    from emit_model_header import model_header
    out = emit_data_structs(schema, group)
    for cls in schema.group_classes(group):
        out += emit_data_functions(cls, schema)
        out += emit_value_functions(cls, schema)
        out += emit_builder_functions(cls, schema)
    for base in schema.bases.values():
        if base.file == group:
            out += emit_base_functions(base, schema)
    includes = [f'#include "{model_header(group)}"', "", "#include <typeinfo>", "",
                '#include "dorvo/api/hashing.h"', '#include "dorvo/api/text_form.h"']
    return cpp_file(includes, "dorvo::api", out)
