#version 120
// Bright along the middle of the ribbon, soft at its edges, fading with age.
varying vec3 colour;
varying float across;
varying float fade;

void main()
{
    float core = 1.0 - across * across;
    float glow = core * core;
    gl_FragColor = vec4(mix(colour, vec3(1.0), glow * 0.5), glow * (0.25 + 0.75 * fade));
}
