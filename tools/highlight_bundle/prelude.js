// Runs before highlight.js in the client's JavaScript engine (Qt 6.4's V4) and repairs the parts
// of the engine that highlight.js relies on and V4 gets wrong. (V4 also lacks `globalThis`; the
// engine's owner defines it before loading, as module code cannot reach the global object.)
(function () {
    "use strict";

    // V4 puts a backslash before every "/" of a pattern's source, also before one that is escaped
    // already: /<\// reads back as "<\\/", which a pattern joined from sources takes for an escaped
    // backslash. Removing the backslash before each "/" gives the pattern as written.
    var source = Object.getOwnPropertyDescriptor(RegExp.prototype, "source");
    Object.defineProperty(RegExp.prototype, "source", {
        configurable: true,
        get: function () {
            return source.get.call(this).replace(/\\\//g, "/");
        }
    });

    // V4's sort loses elements that unshift put in front of an array (highlight.js ranks the
    // sub-language candidates that way). A stable merge sort with the standard's order.
    function defaultCompare(a, b) {
        var x = String(a), y = String(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }

    function mergeSort(items, compare) {
        if (items.length < 2)
            return items;
        var middle = items.length >> 1;
        var left = mergeSort(items.slice(0, middle), compare);
        var right = mergeSort(items.slice(middle), compare);
        var merged = [], i = 0, j = 0;
        while (i < left.length && j < right.length)
            merged.push(compare(right[j], left[i]) < 0 ? right[j++] : left[i++]);
        while (i < left.length)
            merged.push(left[i++]);
        while (j < right.length)
            merged.push(right[j++]);
        return merged;
    }

    Object.defineProperty(Array.prototype, "sort", {
        configurable: true,
        writable: true,
        value: function (compare) {
            if (compare !== undefined && typeof compare !== "function")
                throw new TypeError("The comparison function must be either a function or undefined");
            var order = compare === undefined ? defaultCompare : function (a, b) {
                var result = Number(compare(a, b));
                return result !== result ? 0 : result;
            };
            var length = this.length >>> 0, values = [], undefinedCount = 0, i;
            for (i = 0; i < length; ++i) {
                if (!(i in this))
                    continue;
                if (this[i] === undefined)
                    ++undefinedCount;
                else
                    values.push(this[i]);
            }
            var sorted = mergeSort(values, order), at = 0;
            for (i = 0; i < sorted.length; ++i)
                this[at++] = sorted[i];
            for (i = 0; i < undefinedCount; ++i)
                this[at++] = undefined;
            while (at < length)
                delete this[at++];
            return this;
        }
    });
})();
