/* Draws a small triangle over and over, flushing each frame without waiting
   for it and finishing only every 64th: several of llvmpipe's scenes are in
   flight at once, so the drawing thread reuses a scene whose fence the
   rasteriser thread has only just signalled. */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main (int argc, char** argv)
{
    const long frames = argc > 1 ? atol (argv[1]) : 400000;
    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "no X display\n");
        return 2;
    }

    int attributes[] = { GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    XVisualInfo* visual = glXChooseVisual (display, DefaultScreen (display), attributes);

    if (visual == NULL)
    {
        fprintf (stderr, "no GLX visual\n");
        return 2;
    }

    const Window root = RootWindow (display, visual->screen);
    XSetWindowAttributes windowAttributes = { 0 };
    windowAttributes.colormap = XCreateColormap (display, root, visual->visual, AllocNone);
    const Window window = XCreateWindow (display, root, 0, 0, 64, 64, 0, visual->depth, InputOutput,
                                         visual->visual, CWColormap, &windowAttributes);
    XMapWindow (display, window);
    glXMakeCurrent (display, window, glXCreateContext (display, visual, NULL, True));

    for (long i = 0; i < frames; ++i)
    {
        glClearColor ((float) (i & 255) / 255.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        glBegin (GL_TRIANGLES);
        glVertex2f (-1.0f, -1.0f);
        glVertex2f (1.0f, -1.0f);
        glVertex2f (0.0f, 1.0f);
        glEnd();

        if (i % 64 == 0)
            glFinish();
        else
            glFlush();

        if (i % 1024 == 0)
            glXSwapBuffers (display, window);
    }

    printf ("drew %ld frames\n", frames);
    return 0;
}
