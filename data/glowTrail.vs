#version 120
// Glow ribbon: each vertex brings its own point in xy, the previous point in
// zw and a signed offset in its colour's alpha; it is pushed sideways from the
// path by that offset, which shrinks towards the oldest sample.
varying vec3 colour;
varying float across;
varying float fade;

void main()
{
    vec2 here = gl_Vertex.xy;
    vec2 step = here - gl_Vertex.zw;
    float stepLength = length(step);
    vec2 direction = stepLength > 0.0001 ? step / stepLength : vec2(1.0, 0.0);
    vec2 side = vec2(-direction.y, direction.x);
    float offset = gl_Color.a;
    colour = gl_Color.rgb;
    across = sign(offset);
    // Ships' ribbons are 10 units wide at the ship: fade out with the taper.
    fade = clamp(abs(offset) / 10.0, 0.0, 1.0);
    gl_Position = gl_ModelViewProjectionMatrix * vec4(here + side * offset, 0.0, 1.0);
}
