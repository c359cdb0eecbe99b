/* An ALSA sequencer with no other client, for Qtractor on a machine whose
 * kernel has none (no /dev/snd/seq: a virtual machine without sound).
 * Qtractor starts its audio engine only together with its MIDI engine, and
 * that opens the sequencer; preloaded, this library answers every call of
 * libasound's that Qtractor makes on a sequencer handle as a sequencer with
 * nothing connected would: its own ports and queue are made, no other
 * client or port exists, no event ever comes in and every event sent out
 * is taken. The calls on plain info structures stay libasound's own.
 * tools/qtractor/smoke.sh builds and preloads it only where the machine
 * has no sequencer. */

#define _GNU_SOURCE

#include <alsa/asoundlib.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

struct _snd_seq
{
    int idle[2];                   /* a pipe nothing is ever written to: the input never wakes */
    int nextPort;
    int nextQueue;
    snd_seq_queue_tempo_t* tempo;  /* what the queue's tempo was last set to */
};

enum { ownClient = 128 };

int snd_seq_open (snd_seq_t** handle, const char* name, int streams, int mode)
{
    (void) name; (void) streams; (void) mode;
    snd_seq_t* seq = calloc (1, sizeof *seq);

    if (seq == NULL)
        return -ENOMEM;

    if (pipe2 (seq->idle, O_CLOEXEC) != 0)
    {
        free (seq);
        return -errno;
    }

    if (snd_seq_queue_tempo_malloc (&seq->tempo) != 0)
    {
        close (seq->idle[0]);
        close (seq->idle[1]);
        free (seq);
        return -ENOMEM;
    }

    snd_seq_queue_tempo_set_tempo (seq->tempo, 500000);
    snd_seq_queue_tempo_set_ppq (seq->tempo, 96);
    snd_seq_queue_tempo_set_skew (seq->tempo, 0x10000);
    snd_seq_queue_tempo_set_skew_base (seq->tempo, 0x10000);
    *handle = seq;
    return 0;
}

int snd_seq_close (snd_seq_t* seq)
{
    close (seq->idle[0]);
    close (seq->idle[1]);
    snd_seq_queue_tempo_free (seq->tempo);
    free (seq);
    return 0;
}

int snd_seq_client_id (snd_seq_t* seq) { (void) seq; return ownClient; }
int snd_seq_set_client_name (snd_seq_t* seq, const char* name) { (void) seq; (void) name; return 0; }

int snd_seq_alloc_queue (snd_seq_t* seq) { return seq->nextQueue++; }
int snd_seq_free_queue (snd_seq_t* seq, int q) { (void) seq; (void) q; return 0; }
int snd_seq_control_queue (snd_seq_t* seq, int q, int type, int value, snd_seq_event_t* ev)
{
    (void) seq; (void) q; (void) type; (void) value; (void) ev;
    return 0;
}
int snd_seq_get_queue_status (snd_seq_t* seq, int q, snd_seq_queue_status_t* status)
{
    (void) seq; (void) q; (void) status;
    return 0;
}
int snd_seq_get_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void) q;
    snd_seq_queue_tempo_copy (tempo, seq->tempo);
    return 0;
}
int snd_seq_set_queue_tempo (snd_seq_t* seq, int q, snd_seq_queue_tempo_t* tempo)
{
    (void) q;
    snd_seq_queue_tempo_copy (seq->tempo, tempo);
    return 0;
}
int snd_seq_set_queue_timer (snd_seq_t* seq, int q, snd_seq_queue_timer_t* timer)
{
    (void) seq; (void) q; (void) timer;
    return 0;
}

int snd_seq_create_simple_port (snd_seq_t* seq, const char* name, unsigned int caps, unsigned int type)
{
    (void) name; (void) caps; (void) type;
    return seq->nextPort++;
}
int snd_seq_delete_simple_port (snd_seq_t* seq, int port) { (void) seq; (void) port; return 0; }
int snd_seq_get_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    (void) seq;
    snd_seq_port_info_set_client (info, ownClient);
    snd_seq_port_info_set_port (info, port);
    return 0;
}
int snd_seq_set_port_info (snd_seq_t* seq, int port, snd_seq_port_info_t* info)
{
    (void) seq; (void) port; (void) info;
    return 0;
}

/* No other client, and so no other port or subscriber. */
int snd_seq_get_any_client_info (snd_seq_t* seq, int client, snd_seq_client_info_t* info)
{
    (void) seq; (void) client; (void) info;
    return -ENOENT;
}
int snd_seq_get_any_port_info (snd_seq_t* seq, int client, int port, snd_seq_port_info_t* info)
{
    (void) seq; (void) client; (void) port; (void) info;
    return -ENOENT;
}
int snd_seq_query_next_client (snd_seq_t* seq, snd_seq_client_info_t* info) { (void) seq; (void) info; return -ENOENT; }
int snd_seq_query_next_port (snd_seq_t* seq, snd_seq_port_info_t* info) { (void) seq; (void) info; return -ENOENT; }
int snd_seq_query_port_subscribers (snd_seq_t* seq, snd_seq_query_subscribe_t* query)
{
    (void) seq; (void) query;
    return -ENOENT;
}
/* Qtractor subscribes to the system's announcements as it opens: taken. */
int snd_seq_subscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub) { (void) seq; (void) sub; return 0; }
int snd_seq_unsubscribe_port (snd_seq_t* seq, snd_seq_port_subscribe_t* sub) { (void) seq; (void) sub; return 0; }

int snd_seq_poll_descriptors_count (snd_seq_t* seq, short events) { (void) seq; (void) events; return 1; }
int snd_seq_poll_descriptors (snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1)
        return 0;

    pfds[0].fd = seq->idle[0];
    pfds[0].events = events & POLLIN;
    pfds[0].revents = 0;
    return 1;
}
int snd_seq_event_input (snd_seq_t* seq, snd_seq_event_t** ev) { (void) seq; *ev = NULL; return -EAGAIN; }
int snd_seq_event_input_pending (snd_seq_t* seq, int fetch) { (void) seq; (void) fetch; return 0; }
int snd_seq_drop_input (snd_seq_t* seq) { (void) seq; return 0; }

int snd_seq_event_output (snd_seq_t* seq, snd_seq_event_t* ev) { (void) seq; (void) ev; return 0; }
int snd_seq_event_output_direct (snd_seq_t* seq, snd_seq_event_t* ev) { (void) seq; return (int) snd_seq_event_length (ev); }
int snd_seq_drain_output (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_drop_output (snd_seq_t* seq) { (void) seq; return 0; }
int snd_seq_remove_events (snd_seq_t* seq, snd_seq_remove_events_t* remove) { (void) seq; (void) remove; return 0; }
