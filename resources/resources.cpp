// The pictures are attached to this library as compiled resources; nothing else lives here.
namespace quarn {
int resourcesLinked() { return 1; }
}
