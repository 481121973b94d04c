import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.geom.Rectangle;
import flash.media.Sound;
import flash.media.SoundChannel;
import flash.net.SharedObject;
import flash.ui.Keyboard;

/**
	青砖 — knock the grey-blue bricks out of the wall with the ball.

	The paddle follows the mouse and the arrow keys. A game ends when the
	third ball is lost, and the next one starts at once. The best score and
	the number of games are kept between visits in a local shared object.

	The playfield is drawn the way many game engines draw: the scene is
	rendered into one bitmap every frame (BitmapData.draw). The sky behind it
	comes from the GPU (see Sky).
**/
class Bricks extends Sprite {
	static inline var WIDTH = 640;
	static inline var HEIGHT = 360;

	// The score board along the top.
	static inline var BOARD_HEIGHT = 36;
	static inline var BOARD = 0x1e3d4f;
	static inline var CELL = 4; // a digit is 3 x 5 cells
	static inline var SCORE_X = 40;
	static inline var LIVES_X = 112;
	static inline var BEST_X = 260;
	static inline var GAMES_X = 460;
	static inline var NOTE_X = 600;
	static inline var DIGITS_Y = 8;
	static inline var DIGIT_COUNT = 4;
	static inline var SCORE_COLOUR = 0xf2ead0;
	static inline var BEST_COLOUR = 0xffd24a;
	static inline var GAMES_COLOUR = 0x7fe0d8;

	// The playfield below it.
	static inline var WALL = 8;
	static inline var WALL_COLOUR = 0x6e8b8f;
	static inline var BRICK_ROWS = 5;
	static inline var BRICK_COLUMNS = 10;
	static inline var BRICK_WIDTH = 56;
	static inline var BRICK_HEIGHT = 16;
	static inline var BRICK_GAP = 4;
	static inline var BRICKS_TOP = 40;
	static var BRICK_COLOURS = [0x3f7670, 0x4d8a83, 0x5c9e96, 0x6cb2a9, 0x7cc6bc];
	static inline var PADDLE_WIDTH = 80;
	static inline var PADDLE_HEIGHT = 10;
	static inline var PADDLE_Y = 300;
	static inline var PADDLE_COLOUR = 0xff9d2e;
	static inline var PADDLE_STEP = 8;
	static inline var BALL = 8;
	static inline var BALL_COLOUR = 0xfff6e0;
	static inline var LIVES = 3;

	static var FONT = [
		"111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
		"111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111",
	];

	var sky:Sky;
	var playfield:BitmapData;
	var scene = new Sprite();
	var bricksLayer = new Shape();
	var paddle = new Shape();
	var ball = new Shape();
	var board = new Shape();

	var bricks:Array<Bool> = [];
	var paddleX = WIDTH / 2.0;
	var ballX = 0.0;
	var ballY = 0.0;
	var speedX = 0.0;
	var speedY = 0.0;
	var leftHeld = false;
	var rightHeld = false;

	var score = 0;
	var lives = LIVES;
	var best = 0;
	var games = 0;
	var save:SharedObject;

	var hit:Sound;
	var sounding:SoundChannel;

	static function main() {
		flash.Lib.current.addChild(new Bricks());
	}

	function new() {
		super();
		addEventListener(Event.ADDED_TO_STAGE, start);
	}

	function start(_):Void {
		playfield = new BitmapData(WIDTH, HEIGHT - BOARD_HEIGHT, true, 0);
		var view = new Bitmap(playfield);
		view.y = BOARD_HEIGHT;
		addChild(view);
		addChild(board);
		scene.addChild(bricksLayer);
		scene.addChild(paddle);
		scene.addChild(ball);
		fill(paddle, PADDLE_COLOUR, PADDLE_WIDTH, PADDLE_HEIGHT);
		fill(ball, BALL_COLOUR, BALL, BALL);

		hit = new HitSound();
		save = openSave();
		best = stored("best");
		newGame();
		sky = new Sky(stage);

		stage.addEventListener(Event.ENTER_FRAME, step);
		stage.addEventListener(KeyboardEvent.KEY_DOWN, function(e) setKey(e.keyCode, true));
		stage.addEventListener(KeyboardEvent.KEY_UP, function(e) setKey(e.keyCode, false));
		stage.addEventListener(MouseEvent.MOUSE_MOVE, function(e) paddleX = e.stageX);
	}

	// --- the game

	function newGame():Void {
		games = stored("games") + 1;
		store("games", games);
		score = 0;
		lives = LIVES;
		bricks = [for (_ in 0...BRICK_ROWS * BRICK_COLUMNS) true];
		drawBricks();
		serve();
	}

	function serve():Void {
		ballX = paddleX - BALL / 2;
		ballY = PADDLE_Y - BALL - 2;
		speedX = 3;
		speedY = -5;
	}

	function setKey(code:UInt, down:Bool):Void {
		if (code == Keyboard.LEFT)
			leftHeld = down;
		if (code == Keyboard.RIGHT)
			rightHeld = down;
	}

	function step(_):Void {
		if (leftHeld)
			paddleX -= PADDLE_STEP;
		if (rightHeld)
			paddleX += PADDLE_STEP;
		paddleX = Math.max(WALL + PADDLE_WIDTH / 2, Math.min(WIDTH - WALL - PADDLE_WIDTH / 2, paddleX));
		moveBall();
		render();
	}

	function moveBall():Void {
		ballX += speedX;
		ballY += speedY;
		if (ballX < WALL || ballX + BALL > WIDTH - WALL) {
			speedX = -speedX;
			ballX = Math.max(WALL, Math.min(WIDTH - WALL - BALL, ballX));
		}
		if (ballY < WALL) {
			speedY = Math.abs(speedY);
			ballY = WALL;
		}
		var paddleLeft = paddleX - PADDLE_WIDTH / 2;
		if (speedY > 0 && ballY + BALL >= PADDLE_Y && ballY + BALL <= PADDLE_Y + PADDLE_HEIGHT
			&& ballX + BALL >= paddleLeft && ballX <= paddleLeft + PADDLE_WIDTH) {
			// Where the ball meets the paddle sets its angle.
			var offset = (ballX + BALL / 2 - paddleX) / (PADDLE_WIDTH / 2);
			speedX = 5 * offset;
			speedY = -Math.abs(speedY);
			playHit();
		}
		hitBrick();
		if (ballY > HEIGHT - BOARD_HEIGHT) {
			lives -= 1;
			if (lives == 0)
				newGame();
			else
				serve();
		}
	}

	function hitBrick():Void {
		for (i in 0...bricks.length) {
			if (!bricks[i])
				continue;
			var box = brickBox(i);
			if (ballX + BALL < box.left || ballX > box.right || ballY + BALL < box.top || ballY > box.bottom)
				continue;
			bricks[i] = false;
			speedY = -speedY;
			addPoint();
			playHit();
			if (bricks.indexOf(true) < 0)
				bricks = [for (_ in bricks) true];
			drawBricks();
			return;
		}
	}

	function addPoint():Void {
		score += 1;
		if (score > best) {
			best = score;
			store("best", best);
		}
	}

	// --- drawing

	function render():Void {
		sky.draw();
		paddle.x = paddleX - PADDLE_WIDTH / 2;
		paddle.y = PADDLE_Y;
		ball.x = ballX;
		ball.y = ballY;
		playfield.fillRect(playfield.rect, 0);
		playfield.draw(scene);
		drawBoard();
	}

	function drawBricks():Void {
		var g = bricksLayer.graphics;
		g.clear();
		g.beginFill(WALL_COLOUR);
		g.drawRect(0, 0, WALL, HEIGHT);
		g.drawRect(WIDTH - WALL, 0, WALL, HEIGHT);
		g.drawRect(0, 0, WIDTH, WALL);
		g.endFill();
		for (i in 0...bricks.length) {
			if (!bricks[i])
				continue;
			var box = brickBox(i);
			g.beginFill(BRICK_COLOURS[Std.int(i / BRICK_COLUMNS)]);
			g.drawRect(box.x, box.y, box.width, box.height);
			g.endFill();
		}
	}

	function brickBox(i:Int):Rectangle {
		var row = Std.int(i / BRICK_COLUMNS), column = i % BRICK_COLUMNS;
		var left = (WIDTH - BRICK_COLUMNS * (BRICK_WIDTH + BRICK_GAP) + BRICK_GAP) / 2;
		return new Rectangle(left + column * (BRICK_WIDTH + BRICK_GAP), BRICKS_TOP + row * (BRICK_HEIGHT + BRICK_GAP),
			BRICK_WIDTH, BRICK_HEIGHT);
	}

	function drawBoard():Void {
		var g = board.graphics;
		g.clear();
		g.beginFill(BOARD);
		g.drawRect(0, 0, WIDTH, BOARD_HEIGHT);
		g.endFill();
		// A ball, then the score and the balls left; a star, then the best
		// score; a flag, then the number of games; a note while a sound plays.
		g.beginFill(BALL_COLOUR);
		g.drawCircle(SCORE_X - 16, DIGITS_Y + 10, 6);
		g.endFill();
		drawNumber(g, score, SCORE_X, SCORE_COLOUR);
		for (i in 0...lives) {
			g.beginFill(PADDLE_COLOUR);
			g.drawRect(LIVES_X + i * 12, DIGITS_Y + 6, 8, 8);
			g.endFill();
		}
		drawStar(g, BEST_X - 16, DIGITS_Y + 10);
		drawNumber(g, best, BEST_X, BEST_COLOUR);
		drawFlag(g, GAMES_X - 20, DIGITS_Y);
		drawNumber(g, games, GAMES_X, GAMES_COLOUR);
		if (sounding != null)
			drawNote(g, NOTE_X, DIGITS_Y);
	}

	/** The number in block digits, always DIGIT_COUNT of them. **/
	function drawNumber(g:flash.display.Graphics, value:Int, left:Int, colour:Int):Void {
		var text = StringTools.lpad(Std.string(value % 10000), "0", DIGIT_COUNT);
		g.beginFill(colour);
		for (d in 0...DIGIT_COUNT) {
			var pattern = FONT[text.charCodeAt(d) - "0".code];
			for (cell in 0...15) {
				if (pattern.charAt(cell) == "1")
					g.drawRect(left + d * 4 * CELL + (cell % 3) * CELL, DIGITS_Y + Std.int(cell / 3) * CELL, CELL, CELL);
			}
		}
		g.endFill();
	}

	function drawStar(g:flash.display.Graphics, x:Float, y:Float):Void {
		g.beginFill(BEST_COLOUR);
		for (i in 0...11) {
			var angle = Math.PI * i / 5 - Math.PI / 2, radius = i % 2 == 0 ? 9 : 4;
			if (i == 0)
				g.moveTo(x + radius * Math.cos(angle), y + radius * Math.sin(angle));
			else
				g.lineTo(x + radius * Math.cos(angle), y + radius * Math.sin(angle));
		}
		g.endFill();
	}

	function drawFlag(g:flash.display.Graphics, x:Float, y:Float):Void {
		g.beginFill(GAMES_COLOUR);
		g.drawRect(x, y, 2, 20);
		g.moveTo(x + 2, y);
		g.lineTo(x + 14, y + 5);
		g.lineTo(x + 2, y + 10);
		g.endFill();
	}

	function drawNote(g:flash.display.Graphics, x:Float, y:Float):Void {
		g.beginFill(SCORE_COLOUR);
		g.drawRect(x + 8, y, 2, 16);
		g.drawRect(x + 8, y, 8, 3);
		g.drawEllipse(x + 2, y + 13, 8, 6);
		g.endFill();
	}

	static function fill(shape:Shape, colour:Int, width:Float, height:Float):Void {
		shape.graphics.beginFill(colour);
		shape.graphics.drawRect(0, 0, width, height);
		shape.graphics.endFill();
	}

	// --- sound

	/**
		The note on the board shows from a hit until its sound has played out,
		so a player without sound can tell the game is not the one at fault.
	**/
	function playHit():Void {
		var channel = hit.play();
		sounding = channel;
		if (channel != null)
			channel.addEventListener(Event.SOUND_COMPLETE, function(_) if (sounding == channel) sounding = null);
	}

	// --- what is kept between visits

	static function openSave():SharedObject {
		try {
			return SharedObject.getLocal("qingzhuan-bricks", "/");
		} catch (e:Dynamic) {
			return null; // storage refused: the game plays without keeping scores
		}
	}

	function stored(name:String):Int {
		if (save == null)
			return 0;
		var value:Dynamic = Reflect.field(save.data, name);
		return Std.isOfType(value, Int) || Std.isOfType(value, Float) ? Std.int(value) : 0;
	}

	function store(name:String, value:Int):Void {
		if (save == null)
			return;
		Reflect.setField(save.data, name, value);
		try {
			save.flush();
		} catch (e:Dynamic) {
			// A full or refused store keeps the value for this visit only.
		}
	}
}
