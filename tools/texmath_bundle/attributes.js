// Takes the place of MathJax's MmlTree/Attributes module in the bundle (same exports, same
// behaviour). MathJax chains four objects per node by prototype (explicit -> inherited ->
// defaults -> global) and then writes into the objects that are already prototypes. Qt's V4
// engine handles every write to a prototype slowly, which made typesetting 3 to 5 times slower
// there. Here the explicit and inherited values are plain objects that nothing inherits from,
// lookups walk the levels by hand, and the defaults of a node class are built once and shared
// (nothing writes to them).

'use strict';

export const INHERIT = '_inherit_';

const hasOwn = Object.prototype.hasOwnProperty;

// defaults of a node class -> (global list -> the class's defaults object over that global list)
const sharedDefaults = new Map();

function defaultsFor(defaults, global) {
  let byGlobal = sharedDefaults.get(defaults);
  if (!byGlobal) {
    byGlobal = new Map();
    sharedDefaults.set(defaults, byGlobal);
  }
  let merged = byGlobal.get(global);
  if (!merged) {
    // Same shape as MathJax's own: the class defaults as own properties over the global list,
    // so `name in defaults` and `defaults.hasOwnProperty(name)` answer as before.
    merged = Object.assign(Object.create(global), defaults);
    byGlobal.set(global, merged);
  }
  return merged;
}

export class Attributes {
  constructor(defaults, global) {
    this.global = global;
    this.defaults = defaultsFor(defaults, global);
    this.inherited = {};
    this.attributes = {};
  }

  set(name, value) {
    this.attributes[name] = value;
  }

  setList(list) {
    Object.assign(this.attributes, list);
  }

  get(name) {
    let value;
    if (hasOwn.call(this.attributes, name)) {
      value = this.attributes[name];
    } else if (hasOwn.call(this.inherited, name)) {
      value = this.inherited[name];
    } else {
      value = this.defaults[name];
    }
    if (value === INHERIT) {
      value = this.global[name];
    }
    return value;
  }

  getExplicit(name) {
    if (!hasOwn.call(this.attributes, name)) {
      return undefined;
    }
    return this.attributes[name];
  }

  getList(...names) {
    const values = {};
    for (const name of names) {
      values[name] = this.get(name);
    }
    return values;
  }

  setInherited(name, value) {
    this.inherited[name] = value;
  }

  getInherited(name) {
    return hasOwn.call(this.inherited, name) ? this.inherited[name] : this.defaults[name];
  }

  getDefault(name) {
    return this.defaults[name];
  }

  isSet(name) {
    return hasOwn.call(this.attributes, name) || hasOwn.call(this.inherited, name);
  }

  hasDefault(name) {
    return name in this.defaults;
  }

  getExplicitNames() {
    return Object.keys(this.attributes);
  }

  getInheritedNames() {
    return Object.keys(this.inherited);
  }

  getDefaultNames() {
    return Object.keys(this.defaults);
  }

  getGlobalNames() {
    return Object.keys(this.global);
  }

  getAllAttributes() {
    return this.attributes;
  }

  getAllInherited() {
    return this.inherited;
  }

  getAllDefaults() {
    return this.defaults;
  }

  getAllGlobals() {
    return this.global;
  }
}
