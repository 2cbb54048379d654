precision mediump float;

uniform sampler2D diffusetexture;

varying vec2 v_uv;
varying vec4 v_colour;

void main() {
    gl_FragColor = texture2D(diffusetexture, v_uv) * v_colour;
}
