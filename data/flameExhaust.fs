#version 120
// A soft round slice, white-hot at the nozzle through orange to a dark red
// tip; the slices add up to a bright core.
varying vec2 corner;
varying float along;

void main()
{
    float r = length(corner);
    float body = clamp(1.0 - r * r, 0.0, 1.0);
    vec3 hot = vec3(1.0, 0.95, 0.75);
    vec3 warm = vec3(1.0, 0.5, 0.1);
    vec3 cool = vec3(0.7, 0.1, 0.05);
    vec3 colour = along < 0.35 ? mix(hot, warm, along / 0.35) : mix(warm, cool, (along - 0.35) / 0.65);
    float alpha = body * 0.09 * pow(1.0 - along, 1.3);
    gl_FragColor = vec4(colour, alpha);
}
