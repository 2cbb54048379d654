// Untextured vertex lists: vertex colours are 0..255, as is the display colour.
attribute vec3 IN_position;
attribute vec4 IN_vertexcolour;

uniform mat4 worldmatrix;
uniform mat4 viewmatrix;
uniform mat4 projectionmatrix;
uniform vec4 displaycolour;

varying vec4 v_colour;

void main() {
    v_colour = (IN_vertexcolour / 255.0) * (displaycolour / 255.0);
    gl_Position = projectionmatrix * viewmatrix * worldmatrix * vec4(IN_position, 1.0);
}
