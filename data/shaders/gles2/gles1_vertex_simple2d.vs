// Sprite quads: position and texture coordinates; the sprite's colour comes
// in as the display colour (0..255).
attribute vec3 IN_position;
attribute vec2 IN_uv;

uniform mat4 worldmatrix;
uniform mat4 viewmatrix;
uniform mat4 projectionmatrix;
uniform mediump vec4 displaycolour;

varying vec2 v_uv;
varying vec4 v_colour;

void main() {
    v_uv = IN_uv;
    v_colour = displaycolour / 255.0;
    gl_Position = projectionmatrix * viewmatrix * worldmatrix * vec4(IN_position, 1.0);
}
