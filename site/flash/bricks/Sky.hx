import flash.display.Stage;
import flash.display.Stage3D;
import flash.display3D.Context3D;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.IndexBuffer3D;
import flash.display3D.Program3D;
import flash.display3D.VertexBuffer3D;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.utils.ByteArray;
import flash.utils.Endian;

/**
	The night sky behind the playfield: one quad drawn on the GPU through
	Stage3D, dark at the top, lighter towards the horizon. It lies beneath
	the whole display list and shows wherever the playfield is transparent.
**/
class Sky {
	public static inline var TOP = 0x0b1630;
	public static inline var HORIZON = 0x2f5d7c;

	var stage3D:Stage3D;
	var context:Context3D;
	var program:Program3D;
	var vertices:VertexBuffer3D;
	var triangles:IndexBuffer3D;
	var width:Int;
	var height:Int;

	public function new(stage:Stage) {
		width = stage.stageWidth;
		height = stage.stageHeight;
		stage3D = stage.stage3Ds[0];
		stage3D.addEventListener(Event.CONTEXT3D_CREATE, onContext);
		stage3D.addEventListener(ErrorEvent.ERROR, function(_) context = null);
		try {
			stage3D.requestContext3D();
		} catch (e:Dynamic) {
			// No GPU context: nothing more to do.
		}
	}

	function onContext(_):Void {
		try {
			prepare(stage3D.context3D);
		} catch (e:Dynamic) {
			context = null; // the sky stays plain
		}
	}

	/** Sets up the quad and its programs; the sky is drawn from then on. **/
	function prepare(gpu:Context3D):Void {
		gpu.configureBackBuffer(width, height, 0, false);

		// x, y, red, green, blue, alpha per corner, in clip space.
		var corners = [
			-1.0,  1.0, red(TOP), green(TOP), blue(TOP), 1.0,
			 1.0,  1.0, red(TOP), green(TOP), blue(TOP), 1.0,
			 1.0, -1.0, red(HORIZON), green(HORIZON), blue(HORIZON), 1.0,
			-1.0, -1.0, red(HORIZON), green(HORIZON), blue(HORIZON), 1.0,
		];
		vertices = gpu.createVertexBuffer(4, 6);
		vertices.uploadFromVector(flash.Vector.ofArray(corners), 0, 4);
		triangles = gpu.createIndexBuffer(6);
		var order:Array<UInt> = [0, 1, 2, 0, 2, 3];
		triangles.uploadFromVector(flash.Vector.ofArray(order), 0, 6);

		program = gpu.createProgram();
		program.upload(vertexProgram(), fragmentProgram());
		context = gpu;
	}

	/** Draws the sky for this frame; nothing until the GPU context exists. **/
	public function draw():Void {
		if (context == null)
			return;
		context.clear(red(TOP), green(TOP), blue(TOP), 1);
		context.setProgram(program);
		context.setVertexBufferAt(0, vertices, 0, Context3DVertexBufferFormat.FLOAT_2);
		context.setVertexBufferAt(1, vertices, 2, Context3DVertexBufferFormat.FLOAT_4);
		context.drawTriangles(triangles);
		context.present();
	}

	// The two shader programs, in the GPU's bytecode (there is no assembler
	// in the standard library): the vertex program passes position and
	// colour on, the fragment program writes the interpolated colour.

	static inline var ATTRIBUTE = 0;
	static inline var OUTPUT = 3;
	static inline var VARYING = 4;
	static inline var MOV = 0x00;

	static function vertexProgram():ByteArray {
		var code = header(Context3DProgramType.VERTEX);
		move(code, OUTPUT, 0, ATTRIBUTE, 0); // op = va0
		move(code, VARYING, 0, ATTRIBUTE, 1); // v0 = va1
		return code;
	}

	static function fragmentProgram():ByteArray {
		var code = header(Context3DProgramType.FRAGMENT);
		move(code, OUTPUT, 0, VARYING, 0); // oc = v0
		return code;
	}

	static function header(type:Context3DProgramType):ByteArray {
		var code = new ByteArray();
		code.endian = Endian.LITTLE_ENDIAN;
		code.writeByte(0xa0); // magic
		code.writeUnsignedInt(1); // version
		code.writeByte(0xa1); // shader type follows
		code.writeByte(type == Context3DProgramType.VERTEX ? 0 : 1);
		return code;
	}

	static function move(code:ByteArray, toType:Int, toIndex:Int, fromType:Int, fromIndex:Int):Void {
		code.writeUnsignedInt(MOV);
		code.writeShort(toIndex); // destination: register, all four components
		code.writeByte(0x0f);
		code.writeByte(toType);
		code.writeShort(fromIndex); // source: register, no offset, swizzle xyzw
		code.writeByte(0);
		code.writeByte(0xe4);
		code.writeByte(fromType);
		code.writeByte(0);
		code.writeShort(0);
		code.writeUnsignedInt(0); // second source unused
		code.writeUnsignedInt(0);
	}

	static function red(rgb:Int):Float
		return ((rgb >> 16) & 0xff) / 255;

	static function green(rgb:Int):Float
		return ((rgb >> 8) & 0xff) / 255;

	static function blue(rgb:Int):Float
		return (rgb & 0xff) / 255;
}
