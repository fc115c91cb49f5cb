#version 120
// Three spiral arms winding in towards a dark throat with a white-hot rim;
// violet at the edge, blue and cyan further in. The arms turn with time.
uniform float time;

varying vec2 local;
varying float layer;

void main()
{
    float r = length(local);
    float disc = 1.15 - 0.95 * layer;
    if (r > disc)
        discard;
    float angle = atan(local.y, local.x);
    float phase = 3.0 * angle + 7.0 * log(r + 0.02) - time * 3.0;
    float arms = 0.5 + 0.5 * cos(phase);
    arms = arms * arms;
    float softEdge = 1.0 - smoothstep(0.75 * disc, disc, r);
    float throat = smoothstep(0.1, 0.2, r);
    float rim = exp(-pow((r - 0.22) / 0.06, 2.0));
    vec3 outer = vec3(0.45, 0.1, 0.8);
    vec3 inner = vec3(0.2, 0.75, 1.0);
    vec3 colour = mix(inner, outer, smoothstep(0.2, 1.0, r));
    colour = mix(colour, vec3(1.0), rim);
    float alpha = (0.15 + 0.85 * arms + rim) * softEdge * throat * 0.03;
    gl_FragColor = vec4(colour, alpha);
}
