#version 120
// One puff: the cloud picture gives its shape, the colour ramp (young smoke
// on the left, old on the right) its colour; it thins out as it ages.
uniform sampler2D smoke;
uniform sampler2D color;

varying vec2 texCoord;
varying float age;
varying float lump;

void main()
{
    vec4 shape = texture2D(smoke, texCoord);
    float density = shape.a * max(shape.r, max(shape.g, shape.b));
    // Round off the square whatever the picture's edges look like.
    float r = length(texCoord * 2.0 - 1.0);
    density *= 1.0 - smoothstep(0.6, 1.0, r);
    // A little lumpiness of its own, so that even a smooth picture billows.
    density *= 0.7 + 0.3 * sin(texCoord.x * 9.0 + lump) * sin(texCoord.y * 8.0 + lump * 1.3);
    vec4 ramp = texture2D(color, vec2(0.02 + 0.96 * age, 0.5));
    float fade = 1.0 - age;
    gl_FragColor = vec4(ramp.rgb, ramp.a * density * fade * 0.3);
}
