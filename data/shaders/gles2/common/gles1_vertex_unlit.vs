// Textured vertex lists: vertex colours are 0..255, as is the display colour.
attribute vec3 IN_position;
attribute vec2 IN_uv;
attribute vec4 IN_vertexcolour;

uniform mat4 worldmatrix;
uniform mat4 viewmatrix;
uniform mat4 projectionmatrix;
uniform mat4 texturematrix;
uniform vec4 displaycolour;

varying vec2 v_uv;
varying vec4 v_colour;

void main() {
    v_uv = (texturematrix * vec4(IN_uv, 0.0, 1.0)).xy;
    v_colour = (IN_vertexcolour / 255.0) * (displaycolour / 255.0);
    gl_Position = projectionmatrix * viewmatrix * worldmatrix * vec4(IN_position, 1.0);
}
