#pragma once

class CBackEndToolManager;
class CVokDoc;

// What the physical-properties command needs from the application that embeds the editor: the
// application object derives from this as well as from CWinApp.
class CVokBackEndHost {
public:
    virtual ~CVokBackEndHost() = default;

    // The application's tool manager, handed to the back end unchanged; may be null.
    virtual CBackEndToolManager* GetToolManager() = 0;
    // Gives the document a project object (with the project file path and its flag) when it
    // has none; called for every document and again after each run consumed the project.
    virtual void SupplyProject(CVokDoc& doc) = 0;
};

// The running application as a back-end host, or null when it is none.
CVokBackEndHost* VokBackEndHost();
