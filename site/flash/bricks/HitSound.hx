#if macro
import haxe.io.Bytes;
import haxe.io.BytesOutput;

/**
	Writes the hit sound as a WAV file while the game compiles, for the game's
	own HitSound class to embed: a short blip falling in pitch, made sample by
	sample. Called with --macro before the game is typed.
**/
class HitSound {
	static inline var RATE = 22050;
	static inline var SECONDS = 0.08;

	public static function write(path:String):Void {
		var count = Std.int(RATE * SECONDS);
		var samples = new BytesOutput();
		for (i in 0...count) {
			var t = i / RATE;
			var pitch = 880 - 3000 * t;
			var fade = 1 - i / count;
			samples.writeInt16(Std.int(9000 * fade * Math.sin(2 * Math.PI * pitch * t)));
		}
		var data = samples.getBytes();
		var wav = new BytesOutput();
		wav.writeString("RIFF");
		wav.writeInt32(36 + data.length);
		wav.writeString("WAVEfmt ");
		wav.writeInt32(16); // size of the format block
		wav.writeUInt16(1); // plain PCM
		wav.writeUInt16(1); // mono
		wav.writeInt32(RATE);
		wav.writeInt32(RATE * 2); // bytes per second
		wav.writeUInt16(2); // bytes per sample
		wav.writeUInt16(16); // bits per sample
		wav.writeString("data");
		wav.writeInt32(data.length);
		wav.write(data);
		sys.io.File.saveBytes(path, wav.getBytes());
	}
}
#else

/** The sound of the ball meeting a brick or the paddle. **/
@:sound("hit.wav")
class HitSound extends flash.media.Sound {}
#end
