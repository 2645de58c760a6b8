/* kobic._kobic: libkobic's calls (include/kobic.h) as a CPython extension.
 *
 * The one-shot functions call kobic_encode and kobic_decode on the whole
 * buffer, the two object types the streaming calls on the pieces given them;
 * every packet is made and read by the library. The global interpreter lock is
 * released around each library call, and each object holds a lock of its own,
 * so that two threads that share one take turns.
 *
 * This file makes the module and its error type; the functions are in
 * oneshot.c, the types in compressor.c and decompressor.c. */
#include "module.h"

PyMODINIT_FUNC PyInit__kobic(void);

PyObject *kobic_error;

/* Sets the exception for a failed call: KobicError for a stream that is not
 * KOBIC, EOFError for one cut inside a packet, each with the library's text. */
void set_error(kobic_result result)
{
    PyObject *type = PyExc_ValueError;
    if (result == KOBIC_NOT_KOBIC)
        type = kobic_error;
    else if (result == KOBIC_CUT)
        type = PyExc_EOFError;
    PyErr_SetString(type, kobic_result_text(result));
}

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "kobic._kobic", "libkobic's calls; use the kobic package.", -1, oneshot_methods,
    NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__kobic(void)
{
    PyObject *module;
    if (PyType_Ready(&compressor_type) < 0 || PyType_Ready(&decompressor_type) < 0)
        return NULL;
    module = PyModule_Create(&module_def);
    if (module == NULL)
        return NULL;
    kobic_error = PyErr_NewExceptionWithDoc(
        "kobic.KobicError",
        "Raised for data that is not a KOBIC stream: it is shorter than the 5 bytes of\n"
        "the magic, or they differ. A ValueError, with the library's text.",
        PyExc_ValueError, NULL);
    if (kobic_error == NULL || PyModule_AddObjectRef(module, "KobicError", kobic_error) < 0 ||
        PyModule_AddObjectRef(module, "KobicCompressor", (PyObject *)&compressor_type) < 0 ||
        PyModule_AddObjectRef(module, "KobicDecompressor", (PyObject *)&decompressor_type) < 0 ||
        PyModule_AddStringConstant(module, "__version__", kobic_version()) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
