#version 120
// Engine flame: the hundred stacked unit squares become slices of the flame,
// slice z (0 at the nozzle, 0.99 at the tip) placed along +y, away from the
// ship, narrowing towards the tip. Thrust stretches it, time makes it flicker.
uniform float thrust;
uniform float time;

varying vec2 corner;
varying float along;

void main()
{
    float z = gl_Vertex.z;
    float flicker = 0.85 + 0.15 * sin(time * 37.0 + z * 9.0) * sin(time * 23.0 + z * 4.0);
    float flameLength = mix(30.0, 140.0, thrust) * flicker;
    float flameWidth = mix(7.0, 13.0, thrust);
    float halfSize = flameWidth * pow(1.0 - z, 0.8) + 1.0;
    float sway = sin(time * 29.0 + z * 6.0) * flameWidth * 0.2 * z;
    vec2 centre = vec2(sway, z * flameLength);
    corner = gl_Vertex.xy;
    along = z;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + gl_Vertex.xy * halfSize, 0.0, 1.0);
}
