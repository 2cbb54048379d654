/* sound-tool: sine-tone Ogg Vorbis files for the sample data and the audio tests.
 *
 *   sound-tool tone OUT.ogg rate channels frames frequency amplitude [comment ...]
 *   sound-tool set NAMES.txt OUT_DIR PREFIX seconds [loop]
 *
 * "tone" writes one file; channel c of a multi-channel file plays
 * frequency * (c + 1). "set" writes OUT_DIR/PREFIX<name>.ogg for every name of
 * NAMES.txt (one per line, '#' comments), each a short tone of its own pitch
 * (a semitone apart in list order) so that a wrong sound is heard as wrong;
 * "loop" adds the LOOPSAMPLES= comment music carries, looping from a quarter of
 * the way in, as a track with an intro does.
 * Every stream has a fixed serial, so equal inputs give equal bytes. */
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <vorbis/vorbisenc.h>

enum { kStreamSerial = 12345, kSetRate = 22050, kMaxName = 256 };

static int WritePages(ogg_stream_state* os, FILE* out, int flush) {
    ogg_page og;
    while (flush ? ogg_stream_flush(os, &og) : ogg_stream_pageout(os, &og)) {
        if (fwrite(og.header, 1, og.header_len, out) != (size_t)og.header_len) return 0;
        if (fwrite(og.body, 1, og.body_len, out) != (size_t)og.body_len) return 0;
    }
    return 1;
}

typedef struct {
    long rate;
    int channels;
    long frames;
    double frequency;
    double amplitude;
    float quality; /* Vorbis VBR quality, -0.1 to 1 */
} Tone;

/* Encodes to a temporary name and renames, so a failed run leaves no half file. */
static int WriteTone(const char* path, const Tone* tone, char** comments, int commentCount) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, tone->channels, tone->rate, tone->quality) != 0) {
        vorbis_info_clear(&vi);
        return 0;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (int i = 0; i < commentCount; ++i) vorbis_comment_add(&vc, comments[i]);

    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, kStreamSerial);

    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.tmp", path);
    FILE* out = fopen(temporary, "wb");
    int ok = out != NULL;
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    if (ok) ok = WritePages(&os, out, 1);

    const long chunk = 1024;
    long done = 0;
    int eos = 0;
    while (ok && !eos) {
        long n = tone->frames - done < chunk ? tone->frames - done : chunk;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, (int)n);
            for (long i = 0; i < n; ++i) {
                double t = (double)(done + i) / (double)tone->rate;
                for (int c = 0; c < tone->channels; ++c)
                    buf[c][i] = (float)(tone->amplitude * sin(2.0 * M_PI * tone->frequency * (c + 1) * t));
            }
            vorbis_analysis_wrote(&vd, (int)n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, NULL);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (ok && vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                ok = WritePages(&os, out, 0);
                if (op.e_o_s) eos = 1;
            }
        }
    }
    if (ok) ok = WritePages(&os, out, 1);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    if (out != NULL && fclose(out) != 0) ok = 0;
    if (ok) ok = rename(temporary, path) == 0;
    if (!ok) {
        remove(temporary);
        fprintf(stderr, "sound-tool: cannot write %s\n", path);
    }
    return ok;
}

/* Creates every folder of a file's path below an existing root. */
static int MakeParents(char* path) {
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        int failed = mkdir(path, 0777) != 0 && errno != EEXIST;
        *p = '/';
        if (failed) return 0;
    }
    return 1;
}

static int WriteSet(const char* namesPath, const char* outDir, const char* prefix, double seconds, int loop) {
    FILE* names = fopen(namesPath, "r");
    if (names == NULL) {
        fprintf(stderr, "sound-tool: cannot read %s\n", namesPath);
        return 0;
    }
    char line[kMaxName];
    int index = 0, ok = 1;
    while (ok && fgets(line, sizeof line, names) != NULL) {
        size_t len = strcspn(line, "\r\n");
        line[len] = '\0';
        if (len == 0 || line[0] == '#') continue;
        if (strchr(line, ' ') != NULL || strchr(line, ',') != NULL) {
            fprintf(stderr, "%s: \"%s\": sound names hold no blanks or commas\n", namesPath, line);
            ok = 0;
            break;
        }
        char path[4096];
        snprintf(path, sizeof path, "%s/%s%s.ogg", outDir, prefix, line);
        /* Placeholders need no fidelity: the lowest quality keeps the bundle small. */
        Tone tone = {kSetRate, 1, (long)(seconds * kSetRate), 0.0, 0.4, -0.1f};
        /* Two octaves of semitones from A3, repeating. */
        tone.frequency = 220.0 * pow(2.0, (double)(index % 24) / 12.0);
        char loopComment[64];
        char* comments[1] = {loopComment};
        snprintf(loopComment, sizeof loopComment, "LOOPSAMPLES=%ld", tone.frames / 4);
        ok = MakeParents(path) && WriteTone(path, &tone, comments, loop ? 1 : 0);
        ++index;
    }
    fclose(names);
    return ok;
}

static int Usage(void) {
    fprintf(stderr,
            "usage: sound-tool tone OUT.ogg rate channels frames frequency amplitude [comment...]\n"
            "       sound-tool set NAMES.txt OUT_DIR PREFIX seconds [loop]\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc >= 8 && strcmp(argv[1], "tone") == 0) {
        Tone tone = {atol(argv[3]), atoi(argv[4]), atol(argv[5]), atof(argv[6]), atof(argv[7]), 0.6f};
        if (tone.rate <= 0 || tone.channels <= 0 || tone.frames < 0) return Usage();
        return WriteTone(argv[2], &tone, argv + 8, argc - 8) ? 0 : 1;
    }
    if ((argc == 6 || argc == 7) && strcmp(argv[1], "set") == 0) {
        int loop = argc == 7 && strcmp(argv[6], "loop") == 0;
        if (argc == 7 && !loop) return Usage();
        double seconds = atof(argv[5]);
        if (seconds <= 0.0) return Usage();
        return WriteSet(argv[2], argv[3], argv[4], seconds, loop) ? 0 : 1;
    }
    return Usage();
}
