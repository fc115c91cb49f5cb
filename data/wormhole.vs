#version 120
// Wormhole: the hundred stacked unit squares become nested discs of the
// vortex, the outermost a little wider than the radius, each further layer
// smaller, so the layers pile up towards the throat.
uniform float radius;

varying vec2 local;
varying float layer;

void main()
{
    float z = gl_Vertex.z;
    float scale = 1.15 - 0.95 * z;
    // In units of the radius, the same for every layer, so the arms line up.
    local = gl_Vertex.xy * scale;
    layer = z;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(local * radius, 0.0, 1.0);
}
