/* KobicCompressor: the library's streaming encoder, for data given in pieces. */
#include "module.h"

/* Gives the library's encoder the untyped-state signature of stream_call, so that run_stream can
   drive it exactly as it drives the decoder. */
static kobic_result encode_call(void *state, kobic_in *in, kobic_out *out, int last)
{
    return kobic_encode_stream((kobic_encoder *)state, in, out, last);
}

/* One streaming encoder with what guards it. Both methods hold the lock while they test flushed
   and run the encoder, because run_stream lets go of the interpreter lock and another thread could
   otherwise enter the same encoder halfway. */
typedef struct {
    PyObject_HEAD
    kobic_encoder encoder;
    PyThread_type_lock lock;
    int flushed;
} Compressor;

static PyObject *compressor_new(PyTypeObject *type, PyObject *args, PyObject *kwargs)
{
    static char *keywords[] = {NULL};
    Compressor *self;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, ":KobicCompressor", keywords))
        return NULL;
    /* tp_alloc zeroes the object, so flushed starts at 0 and lock at NULL. The deallocator counts
       on that NULL: when no lock can be made, the Py_DECREF below runs it on this half-built
       object. */
    self = (Compressor *)type->tp_alloc(type, 0);
    if (self == NULL)
        return NULL;
    self->lock = PyThread_allocate_lock();
    if (self->lock == NULL) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    kobic_encoder_init(&self->encoder);
    return (PyObject *)self;
}

static void compressor_dealloc(PyObject *object)
{
    Compressor *self = (Compressor *)object;
    if (self->lock != NULL)
        PyThread_free_lock(self->lock);
    Py_TYPE(self)->tp_free(object);
}

PyDoc_STRVAR(compressor_compress_doc,
"compress($self, data, /)\n--\n\n"
"Give data (a bytes-like object) to the encoder, and return the part of the\n"
"stream that is ready: the header on the first call, then the packets of every\n"
"512-byte block completed. Up to 511 bytes wait for the rest of their block.");

static PyObject *compressor_compress(PyObject *object, PyObject *arg)
{
    Compressor *self = (Compressor *)object;
    Py_buffer data;
    kobic_in in;
    kobic_result result = KOBIC_OK;
    PyObject *out = NULL;
    size_t bound;
    if (PyObject_GetBuffer(arg, &data, PyBUF_SIMPLE) < 0)
        return NULL;
    in.src = data.buf;
    in.size = (size_t)data.len;
    in.pos = 0;
    /* Taken before flushed is read, so that a flush() in another thread is either wholly before
       this call or wholly after it. */
    take(self->lock);
    if (self->flushed) {
        PyErr_SetString(PyExc_ValueError, "the compressor has been flushed");
    } else {
        /* Room for the header and for every block that this data completes. */
        bound = kobic_encode_bound(in.size + 511);
        /* The 511 added above stands for the most that can be waiting from earlier calls: with 511
           bytes waiting, a single new byte completes a block of 512. A bound of 0 means that no
           usable size exists, and one above PY_SSIZE_T_MAX cannot be the length of a bytes object,
           so both become MemoryError. */
        if (bound == 0 || bound > PY_SSIZE_T_MAX)
            PyErr_NoMemory();
        else
            out = run_stream(encode_call, &self->encoder, &in, (Py_ssize_t)bound, -1, 0, &result);
        /* run_stream reports in two ways. NULL means that it has already set an exception, while a
           library failure comes back in result beside a bytes object, which has to be dropped
           before the error is set. */
        if (out != NULL && result != KOBIC_OK) {
            Py_CLEAR(out);
            set_error(result);
        }
    }
    PyThread_release_lock(self->lock);
    PyBuffer_Release(&data);
    return out;
}

PyDoc_STRVAR(compressor_flush_doc,
"flush($self, /)\n--\n\n"
"End the stream: return its rest, the packets of the last, shorter block (and\n"
"the header, if compress() was never called). The compressor cannot be used\n"
"after it.");

static PyObject *compressor_flush(PyObject *object, PyObject *unused)
{
    Compressor *self = (Compressor *)object;
    kobic_in in = {NULL, 0, 0};
    kobic_result result = KOBIC_OK;
    PyObject *out = NULL;
    (void)unused;
    take(self->lock);
    if (self->flushed) {
        PyErr_SetString(PyExc_ValueError, "the compressor has been flushed");
    } else {
        /* Set before the encoder runs, so that a flush that fails ends the compressor as well. */
        self->flushed = 1;
        /* No input is given, only last = 1. At most 511 bytes can be waiting, so the first piece
           is sized for them, and the limit of -1 lets run_stream grow it if the library asks for
           more. */
        out = run_stream(encode_call, &self->encoder, &in, (Py_ssize_t)kobic_encode_bound(511), -1, 1, &result);
        if (out != NULL && result != KOBIC_OK) {
            Py_CLEAR(out);
            set_error(result);
        }
    }
    PyThread_release_lock(self->lock);
    return out;
}

static PyMethodDef compressor_methods[] = {
    {"compress", compressor_compress, METH_O, compressor_compress_doc},
    {"flush", compressor_flush, METH_NOARGS, compressor_flush_doc},
    {NULL, NULL, 0, NULL},
};

PyDoc_STRVAR(compressor_doc,
"KobicCompressor()\n--\n\n"
"An encoder for data given in pieces, in fixed memory. However the data is\n"
"split, the outputs of compress() and then flush(), joined, are exactly\n"
"compress() of all the data at once.");

PyTypeObject compressor_type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kobic.KobicCompressor",
    .tp_basicsize = sizeof(Compressor),
    .tp_dealloc = compressor_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = compressor_doc,
    .tp_methods = compressor_methods,
    .tp_new = compressor_new,
};
