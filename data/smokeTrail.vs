#version 120
// Exhaust smoke: every unit square of a sample becomes one puff. The sample
// gives where and how fast the smoke left the ship and how old it is; the
// square's depth (0..1, lifted by 100 for every other puff) and the sample's
// seed scatter the puffs. They drift out, slow down, spin and grow with age.
uniform vec2 velocity;
uniform vec2 position;
uniform float time;
uniform float lifetime;
uniform float rand;
uniform float size;
uniform float particleSize;
uniform float spinSpeed;

varying vec2 texCoord;
varying float age;
varying float lump;

float hash(float n)
{
    return fract(sin(n) * 43758.5453);
}

void main()
{
    float z = gl_Vertex.z;
    float turn = 1.0;
    if (z >= 50.0) {
        z -= 100.0;
        turn = -1.0;
    }
    float seed = rand * 0.731 + z * 17.13;
    float h1 = hash(seed);
    float h2 = hash(seed + 3.7);
    float h3 = hash(seed + 9.1);

    // 0 for smoke just emitted, 1 for the oldest sample of the trail.
    age = clamp(1.0 - lifetime, 0.0, 1.0);
    float t = max(time, 0.0);

    // Drift with drag: the emission velocity carries the puff at most about
    // 350 ms worth of travel; the spread grows as the smoke billows out.
    float drag = 350.0 * (1.0 - exp(-t / 350.0));
    float a = h1 * 6.2832;
    vec2 spread = vec2(cos(a), sin(a)) * size * sqrt(h2) * (0.25 + 1.1 * age);
    vec2 centre = position + velocity * drag + spread;

    float spin = h3 * 6.2832 + turn * spinSpeed * t * (1.0 + h1);
    float c = cos(spin);
    float s = sin(spin);
    float halfSize = particleSize * (0.3 + 1.7 * age) * (0.6 + 0.8 * h3);
    vec2 corner = vec2(c * gl_Vertex.x - s * gl_Vertex.y, s * gl_Vertex.x + c * gl_Vertex.y) * halfSize;

    lump = h1 * 40.0;
    texCoord = gl_Vertex.xy * 0.5 + 0.5;
    gl_Position = gl_ModelViewProjectionMatrix * vec4(centre + corner, 0.0, 1.0);
}
