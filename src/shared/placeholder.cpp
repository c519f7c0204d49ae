// Filled by the widget data contract.
