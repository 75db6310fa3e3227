#pragma once

namespace engine {
class GameObject;
}

namespace game {

// The horse shop of the main menu: the panel "ShopPanel" on `canvas` (inactive until the menu's Shop
// button shows it) with the shop's controls, and the 3D horse stage "HorseSelEnvObj" with the nine
// catalogue horses on a turning stand, shown while the panel is. Back (or Escape) hides the panel
// and shows the menu panel again. Also puts the client of the horse subjects in the scene.
void BuildShopPanel(engine::GameObject& canvas);

// What the menu's Shop button and the shop's Back button do: show the shop and hide the menu
// panel, or the reverse. Nothing happens in a scene without a shop.
void ShowShop();
void HideShop();

}  // namespace game
