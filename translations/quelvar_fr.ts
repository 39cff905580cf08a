<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Shortcut</source>
        <comment>All other platforms</comment>
        <translation>Raccourci</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Disque</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
</context>
<context>
    <name>quelvar::addin::QuelvarClass</name>
    <message>
        <source>&lt;&amp;Quelvar Maintenance...&gt;</source>
        <translation>&lt;Maintenance de &amp;Quelvar...&gt;</translation>
    </message>
    <message>
        <source>&lt;&amp;About Quelvar...&gt;</source>
        <translation>&lt;À &amp;propos de Quelvar...&gt;</translation>
    </message>
    <message>
        <source>delete some in Quelvar Maintenance or in that file</source>
        <translation>supprimez-en dans la maintenance de Quelvar ou dans ce fichier</translation>
    </message>
    <message>
        <source>%1: the Quelvar menu has room for %2 programs and %3 are stored in &quot;%4&quot;; %5</source>
        <extracomment>%1 is the platform&apos;s error text, %4 the program list&apos;s file, %5 the way out.</extracomment>
        <translation>%1&#xa0;: le menu Quelvar a de la place pour %2 programmes et %3 sont enregistrés dans «&#xa0;%4&#xa0;»&#xa0;; %5</translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost</name>
    <message>
        <source>Could not write the entry %1: %2</source>
        <translation>Impossible d&apos;écrire l&apos;entrée %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost::AddInManagerDialog</name>
    <message>
        <source>Add-In Manager</source>
        <translation>Gestionnaire de compléments</translation>
    </message>
    <message>
        <source>&amp;Available Add-Ins:</source>
        <translation>Compléments &amp;disponibles&#xa0;:</translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost::AutomationLoader</name>
    <message>
        <source>The add-in %1 is still being unloaded; it can be loaded again once its process has ended.</source>
        <translation>Le complément %1 est encore en cours de déchargement&#xa0;; il pourra être chargé à nouveau une fois son processus terminé.</translation>
    </message>
</context>
<context>
    <name>quelvar::addinhost::HostWindow</name>
    <message>
        <source>Development Environment</source>
        <translation>Environnement de développement</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>&amp;Add-Ins</source>
        <translation>&amp;Compléments</translation>
    </message>
    <message>
        <source>&amp;Add-In Manager...</source>
        <translation>&amp;Gestionnaire de compléments...</translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; has ended unexpectedly; its menu entries were removed.</source>
        <extracomment>%1 is the add-in&apos;s description, %2 how its process ended (&quot;Killed (signal 9)&quot;).</extracomment>
        <translation>Le complément «&#xa0;%1&#xa0;» s&apos;est arrêté de façon inattendue&#xa0;; ses entrées de menu ont été retirées.</translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; has ended unexpectedly: %2. Its menu entries were removed.</source>
        <translation>Le complément «&#xa0;%1&#xa0;» s&apos;est arrêté de façon inattendue&#xa0;: %2. Ses entrées de menu ont été retirées.</translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; was unloaded, but its process ended abnormally: %2.</source>
        <translation>Le complément «&#xa0;%1&#xa0;» a été déchargé, mais son processus s&apos;est terminé anormalement&#xa0;: %2.</translation>
    </message>
    <message>
        <source>The add-in &quot;%1&quot; %2; it was ended and its menu entries were removed.</source>
        <extracomment>%2 is how it failed, as &quot;did not answer within 5 seconds&quot; is translated.</extracomment>
        <translation>Le complément «&#xa0;%1&#xa0;» %2&#xa0;; il a été arrêté et ses entrées de menu ont été retirées.</translation>
    </message>
</context>
<context>
    <name>quelvar::app</name>
    <message>
        <source>Could not add the entry %1 to %2</source>
        <translation>Impossible d&apos;ajouter l&apos;entrée %1 à %2</translation>
    </message>
    <message>
        <source>%1 is registered: its entry is in %2 and its class record in %3. Load it with: addin-host --load %1</source>
        <extracomment>%1 is the programmatic name, %2 and %3 files; the command after &quot;with:&quot; is typed.</extracomment>
        <translation>%1 est inscrit&#xa0;: son entrée est dans %2 et sa fiche de classe dans %3. Chargez-le avec&#xa0;: addin-host --load %1</translation>
    </message>
    <message>
        <source>No program has the caption %1</source>
        <translation>Aucun programme n&apos;a le libellé %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be stored as a command line that starts the same program</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être enregistré comme une ligne de commande qui lance le même programme</translation>
    </message>
</context>
<context>
    <name>quelvar::automation</name>
    <message>
        <source>This connection was used already</source>
        <translation>Cette connexion a déjà servi</translation>
    </message>
    <message>
        <source>cannot be reached: %1</source>
        <translation>est injoignable&#xa0;: %1</translation>
    </message>
    <message>
        <source>did not connect within %1 ms</source>
        <translation>ne s&apos;est pas connecté en %1 ms</translation>
    </message>
    <message>
        <source>cannot be started: %1</source>
        <translation>ne peut pas être lancé&#xa0;: %1</translation>
    </message>
    <message>
        <source>ended before it connected (exit code %1)</source>
        <translation>s&apos;est terminé avant de se connecter (code de sortie %1)</translation>
    </message>
    <message>
        <source>closed its link before the object was made</source>
        <translation>a fermé sa liaison avant que l&apos;objet soit créé</translation>
    </message>
    <message>
        <source>exit status %1</source>
        <translation>code de sortie %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a programmatic name</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un nom de programme</translation>
    </message>
    <message>
        <source>The server&apos;s path &quot;%1&quot; is not absolute</source>
        <translation>Le chemin du serveur «&#xa0;%1&#xa0;» n&apos;est pas absolu</translation>
    </message>
    <message>
        <source>cannot connect to the host at %1: %2</source>
        <translation>impossible de se connecter à l&apos;hôte à %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>class %1 is not served here</source>
        <translation>la classe %1 n&apos;est pas servie ici</translation>
    </message>
    <message>
        <source>: the host&apos;s %1 gave Nothing</source>
        <translation>&#xa0;: %1 de l&apos;hôte a donné Nothing</translation>
    </message>
    <message>
        <source>the host&apos;s %1 gave no object</source>
        <translation>%1 de l&apos;hôte n&apos;a donné aucun objet</translation>
    </message>
    <message>
        <source>Count gave no number</source>
        <translation>Count n&apos;a donné aucun nombre</translation>
    </message>
    <message>
        <source>the entry is not one of the host&apos;s</source>
        <translation>l&apos;entrée n&apos;est pas une entrée de l&apos;hôte</translation>
    </message>
    <message>
        <source>ConnectEvents gave no id</source>
        <translation>ConnectEvents n&apos;a donné aucun identifiant</translation>
    </message>
    <message>
        <source>not an entry of this end&apos;s menus</source>
        <translation>pas une entrée des menus de ce côté</translation>
    </message>
    <message>
        <source>the reply gave no object</source>
        <translation>la réponse n&apos;a donné aucun objet</translation>
    </message>
    <message>
        <source>%1 takes (%2), was given (%3)</source>
        <translation>%1 prend (%2), a reçu (%3)</translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation>Type incompatible</translation>
    </message>
    <message>
        <source>ActiveX component can&apos;t create object</source>
        <translation>Un composant ActiveX ne peut pas créer l&apos;objet</translation>
    </message>
    <message>
        <source>Object doesn&apos;t support this property or method</source>
        <translation>Propriété ou méthode non gérée par cet objet</translation>
    </message>
    <message>
        <source>Automation error</source>
        <translation>Erreur Automation</translation>
    </message>
    <message>
        <source>Wrong number of arguments or invalid property assignment</source>
        <translation>Nombre d&apos;arguments incorrect ou affectation de propriété incorrecte</translation>
    </message>
    <message>
        <source>the object invoked has disconnected from its clients</source>
        <translation>l&apos;objet appelé s&apos;est déconnecté de ses clients</translation>
    </message>
    <message>
        <source>Release(%1) of %2, which holds %3 references</source>
        <translation>Release(%1) de %2, qui détient %3 références</translation>
    </message>
    <message>
        <source>cannot be reached: no private folder to listen in: %1</source>
        <translation>est injoignable&#xa0;: pas de dossier privé où écouter&#xa0;: %1</translation>
    </message>
    <message>
        <source>is a symbolic link</source>
        <translation>est un lien symbolique</translation>
    </message>
    <message>
        <source>is not a folder</source>
        <translation>n&apos;est pas un dossier</translation>
    </message>
    <message>
        <source>is owned by user %1, not by this user (%2)</source>
        <translation>appartient à l&apos;utilisateur %1, non à cet utilisateur (%2)</translation>
    </message>
    <message>
        <source>may be entered by others (mode %1, not 0700)</source>
        <translation>est accessible à d&apos;autres (mode %1, non 0700)</translation>
    </message>
    <message>
        <source>XDG_RUNTIME_DIR &quot;%1&quot; is not absolute</source>
        <translation>XDG_RUNTIME_DIR «&#xa0;%1&#xa0;» n&apos;est pas absolu</translation>
    </message>
    <message>
        <source>cannot make a folder in &quot;%1&quot;: %2</source>
        <translation>impossible de créer un dossier dans «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>cannot make &quot;%1&quot; private</source>
        <translation>impossible de rendre «&#xa0;%1&#xa0;» privé</translation>
    </message>
    <message>
        <source>did not answer within %1 seconds</source>
        <translation>n&apos;a pas répondu en %1 secondes</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the error&apos;s standard text, %2 what went wrong in particular.</extracomment>
        <translation>%1&#xa0;: %2</translation>
    </message>
    <message>
        <source>is not a registered class. An add-in&apos;s class is registered when its package is installed, or when its program is run once (for Quelvar: run &quot;quelvar&quot;), which writes its record into %1</source>
        <translation>n&apos;est pas une classe inscrite. La classe d&apos;un complément est inscrite quand son paquet est installé, ou quand son programme est lancé une fois (pour Quelvar&#xa0;: lancer «&#xa0;quelvar&#xa0;»), ce qui écrit son enregistrement dans %1</translation>
    </message>
    <message>
        <source>did not answer within 1 second</source>
        <translation>n&apos;a pas répondu en 1 seconde</translation>
    </message>
    <message>
        <source>is served by %1, which is not there (class record %2)</source>
        <translation>est servi par %1, qui n&apos;existe pas (fiche de classe %2)</translation>
    </message>
    <message>
        <source>The class record %1 names a program that is not there and was passed over: %2 was loaded from %3. Remove the record so that it is not looked at again.</source>
        <extracomment>%1 the record files passed over, %2 the programmatic name, %3 the program used instead.</extracomment>
        <translation>La fiche de classe %1 désigne un programme qui n&apos;existe pas et a été ignorée&#xa0;: %2 a été chargé depuis %3. Supprimez cette fiche pour qu&apos;elle ne soit plus consultée.</translation>
    </message>
    <message>
        <source>the host (process %1) has ended</source>
        <translation>l&apos;hôte (processus %1) a pris fin</translation>
    </message>
    <message>
        <source>The reply to %1</source>
        <extracomment>%1 is the operation&apos;s name.</extracomment>
        <translation>La réponse à %1</translation>
    </message>
    <message>
        <source>Release(%1) of %2, which is not exported</source>
        <translation>Release(%1) de %2, qui n&apos;est pas exporté</translation>
    </message>
    <message>
        <source>%1 cannot cross the link: %2</source>
        <extracomment>%1 names the call or reply, %2 says what it carries that a link does not.</extracomment>
        <translation>%1 ne peut pas passer par la liaison&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 values, and a link carries %2 at most</source>
        <translation>%1 valeurs, et une liaison en transporte %2 au plus</translation>
    </message>
    <message>
        <source>a value of type %1, which no operation takes</source>
        <translation>une valeur de type %1, qu&apos;aucune opération ne prend</translation>
    </message>
    <message>
        <source>%1 characters of text, and a link carries %2 at most</source>
        <translation>%1 caractères de texte, et une liaison en transporte %2 au plus</translation>
    </message>
    <message>
        <source>%1 (signal %2)</source>
        <translation>%1 (signal %2)</translation>
    </message>
    <message>
        <source>ended by signal %1</source>
        <translation>arrêté par le signal %1</translation>
    </message>
    <message>
        <source>ended before it connected: %1</source>
        <translation>s&apos;est terminé avant de se connecter&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>quelvar::files</name>
    <message>
        <source>cannot lock</source>
        <translation>impossible de verrouiller</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is in the way of its lock file</source>
        <translation>«&#xa0;%1&#xa0;» empêche de créer son fichier de verrou</translation>
    </message>
    <message>
        <source>no permission to make &quot;%1&quot;</source>
        <translation>pas le droit de créer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>cannot write</source>
        <translation>impossible d&apos;écrire</translation>
    </message>
    <message>
        <source>%1: %2 &quot;%3&quot;: %4</source>
        <extracomment>%1 is the platform&apos;s error text, %2 what failed (&quot;cannot write&quot;), %3 the file and %4 the reason.</extracomment>
        <translation>%1&#xa0;: %2 «&#xa0;%3&#xa0;»&#xa0;: %4</translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation>impossible de lire</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; cannot be searched</source>
        <translation>le dossier «&#xa0;%1&#xa0;» ne peut pas être parcouru</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>c&apos;est un dossier</translation>
    </message>
    <message>
        <source>it is no regular file</source>
        <translation>ce n&apos;est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>cannot make the folder of</source>
        <translation>impossible de créer le dossier de</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no folder</source>
        <translation>«&#xa0;%1&#xa0;» n&apos;est pas un dossier</translation>
    </message>
    <message>
        <source>A settings section cannot be named &quot;%1&quot;</source>
        <translation>Une section de paramètres ne peut pas s&apos;appeler «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>A setting cannot hold a line break: &quot;%1&quot;</source>
        <translation>Un paramètre ne peut pas contenir de saut de ligne&#xa0;: «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>A setting cannot hold a lone surrogate: &quot;%1&quot;</source>
        <translation>Un paramètre ne peut pas contenir de demi-codet d&apos;indirection isolé&#xa0;: «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>no inode is left to make &quot;%1&quot;</source>
        <translation>plus aucun inode libre pour créer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>no space is left to make &quot;%1&quot;</source>
        <translation>plus de place pour créer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be made: %2</source>
        <translation>impossible de créer «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>another process has held &quot;%1&quot; for %2 seconds</source>
        <translation>un autre processus détient «&#xa0;%1&#xa0;» depuis %2 secondes</translation>
    </message>
    <message>
        <source>the new file cannot be given the owner and group of the old one: %1</source>
        <translation>impossible de donner au nouveau fichier le propriétaire et le groupe de l&apos;ancien&#xa0;: %1</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>il est en lecture seule</translation>
    </message>
    <message>
        <source>its copy in memory cannot be written: %1</source>
        <translation>sa copie en mémoire ne peut pas être écrite&#xa0;: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was read, but could not be converted: %2</source>
        <translation>«&#xa0;%1&#xa0;» a été lu, mais n&apos;a pas pu être converti&#xa0;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; belongs to %2 (mode %3), not to %4 or root</source>
        <translation>«&#xa0;%1&#xa0;» appartient à %2 (mode %3), non à %4 ni à root</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (owner %2, mode %3) may be written by others than its owner</source>
        <translation>«&#xa0;%1&#xa0;» (propriétaire %2, mode %3) peut être écrit par d&apos;autres que son propriétaire</translation>
    </message>
    <message>
        <source>it cannot be given the owner and group of its folder: %1</source>
        <translation>il ne peut pas recevoir le propriétaire et le groupe de son dossier&#xa0;: %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; belongs to %2 (mode %3), not to root</source>
        <translation>«&#xa0;%1&#xa0;» appartient à %2 (mode %3), non à root</translation>
    </message>
    <message>
        <source>its lock file &quot;%1&quot; was removed %2 times while it was held</source>
        <translation>son fichier de verrou «&#xa0;%1&#xa0;» a été supprimé %2 fois pendant qu&apos;il était tenu</translation>
    </message>
    <message>
        <source>another process has held the folder &quot;%1&quot; for %2 seconds</source>
        <translation>un autre processus détient le dossier «&#xa0;%1&#xa0;» depuis %2 secondes</translation>
    </message>
</context>
<context>
    <name>quelvar::hostmodel</name>
    <message>
        <source>The host&apos;s menu object is no longer there</source>
        <translation>L&apos;objet menu de l&apos;hôte n&apos;existe plus</translation>
    </message>
    <message>
        <source>The entry to remove is not in this menu</source>
        <translation>L&apos;entrée à retirer n&apos;est pas dans ce menu</translation>
    </message>
    <message>
        <source>No handler is connected with id %1</source>
        <translation>Aucun gestionnaire n&apos;est connecté avec l&apos;identifiant %1</translation>
    </message>
    <message>
        <source>A caption of %1 characters is longer than a menu entry takes (%2)</source>
        <extracomment>%1 is the caption&apos;s length, %2 the most a menu entry takes.</extracomment>
        <translation>Un libellé de %1 caractères est plus long que ce qu&apos;une entrée de menu accepte (%2)</translation>
    </message>
</context>
<context>
    <name>quelvar::platform</name>
    <message>
        <source>is a folder, not a program</source>
        <translation>est un dossier, pas un programme</translation>
    </message>
    <message>
        <source>is not a program</source>
        <translation>n&apos;est pas un programme</translation>
    </message>
    <message>
        <source>is not executable</source>
        <translation>n&apos;est pas exécutable</translation>
    </message>
    <message>
        <source> (command line: %1)</source>
        <translation> (ligne de commande&#xa0;: %1)</translation>
    </message>
    <message>
        <source>Program Name must be entered</source>
        <translation>Le nom du programme doit être saisi</translation>
    </message>
    <message>
        <source>Caption Must be entered</source>
        <translation>Le libellé doit être saisi</translation>
    </message>
    <message>
        <source>Program does not exist</source>
        <translation>Le programme n&apos;existe pas</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot;</source>
        <extracomment>%1 is why the program cannot start, %2 the program as the command line names it.</extracomment>
        <translation>%1&#xa0;: «&#xa0;%2&#xa0;»</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot;, the interpreter of &quot;%3&quot;</source>
        <extracomment>%1 is the system&apos;s reason, %2 the interpreter a script names, %3 the script.</extracomment>
        <translation>%1&#xa0;: «&#xa0;%2&#xa0;», l&apos;interpréteur de «&#xa0;%3&#xa0;»</translation>
    </message>
    <message>
        <source>The command line holds a NUL character, which would cut off what follows it</source>
        <translation>La ligne de commande contient un caractère NUL, qui couperait ce qui le suit</translation>
    </message>
    <message>
        <source>The command line is %1 bytes long: no program can be given more than %2 bytes in one argument</source>
        <extracomment>%1 is the command line&apos;s length, %2 the most a program can be given.</extracomment>
        <translation>La ligne de commande fait %1 octets&#xa0;: aucun programme ne peut recevoir plus de %2 octets en un argument</translation>
    </message>
</context>
<context>
    <name>quelvar::platform::App</name>
    <message>
        <source>This VB4 Add-In has been written to provide the developer with a quick access menu to frequently accessed programs.      Please feel free to use this Add-In, if you have any suggestions, comments or problems then feel free to contact me.</source>
        <translation>Ce complément VB4 a été écrit pour offrir au développeur un menu d&apos;accès rapide aux programmes qu&apos;il utilise souvent.      N&apos;hésitez pas à utiliser ce complément&#xa0;; pour toute suggestion, remarque ou difficulté, n&apos;hésitez pas à me contacter.</translation>
    </message>
</context>
<context>
    <name>quelvar::platform::Error</name>
    <message>
        <source>Invalid procedure call</source>
        <translation>Appel de procédure incorrect</translation>
    </message>
    <message>
        <source>Subscript out of range</source>
        <translation>L&apos;indice n&apos;appartient pas à la sélection</translation>
    </message>
    <message>
        <source>File not found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission refusée</translation>
    </message>
    <message>
        <source>Path/File access error</source>
        <translation>Erreur d&apos;accès chemin/fichier</translation>
    </message>
    <message>
        <source>Object variable or With block variable not set</source>
        <translation>Variable objet ou variable bloc With non définie</translation>
    </message>
    <message>
        <source>Cancel was selected.</source>
        <translation>Annulation sélectionnée.</translation>
    </message>
    <message>
        <source>Application-defined or object-defined error</source>
        <translation>Erreur définie par l&apos;application ou par l&apos;objet</translation>
    </message>
</context>
<context>
    <name>quelvar::startup</name>
    <message>
        <source>Could not add the entry %1: %2</source>
        <translation>Impossible d&apos;ajouter l&apos;entrée %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>quelvar::store</name>
    <message>
        <source>The caption is %1 characters long: a menu entry takes at most %2</source>
        <extracomment>%1 is the caption&apos;s length, %2 the most a menu entry takes.</extracomment>
        <translation>Le libellé fait %1 caractères&#xa0;: une entrée de menu en accepte %2 au plus</translation>
    </message>
    <message>
        <source>The program &quot;%1&quot; in %2 is passed over. %3.</source>
        <extracomment>%1 is the caption, %2 the list&apos;s file, %3 why its line holds no program.</extracomment>
        <translation>Le programme «&#xa0;%1&#xa0;» de %2 est ignoré. %3.</translation>
    </message>
</context>
<context>
    <name>quelvar::windows::frmMaint</name>
    <message>
        <source>Add new program...</source>
        <translation>Ajouter un programme...</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Prog.</translation>
    </message>
    <message>
        <source>Caption</source>
        <translation>Libellé</translation>
    </message>
    <message>
        <source>Programs (*.exe)|*.exe|All Files (*.*)|*.*</source>
        <extracomment>The file dialog&apos;s filter: description and pattern pairs, all parted by &quot;|&quot;. Translate the descriptions only; the patterns say which files each pair shows.</extracomment>
        <translation>Programmes (*.exe)|*.exe|Tous les fichiers (*.*)|*.*</translation>
    </message>
    <message>
        <source>Choose Program</source>
        <translation>Choisir un programme</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is saved, but the Quelvar menu has no line for it: the menu has room for %2 programs, and those before it in the list fill it.</source>
        <extracomment>%1 is the new program&apos;s caption, %2 how many programs the menu has room for.</extracomment>
        <translation>«&#xa0;%1&#xa0;» est enregistré, mais le menu Quelvar n&apos;a pas de ligne pour lui&#xa0;: le menu a de la place pour %2 programmes, et ceux qui le précèdent dans la liste le remplissent.</translation>
    </message>
</context>
<context>
    <name>quelvar::windows::frmQuelvar</name>
    <message>
        <source>Quelvar Programs</source>
        <translation>Programmes Quelvar</translation>
    </message>
    <message>
        <source>Programs</source>
        <translation>Programmes</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Nouveau...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
</context>
<context>
    <name>quelvar::windows::frmStdAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>Version %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Contact me via email at: %1<byte value="xd"/>
<byte value="xd"/>
or visit: %2</source>
        <extracomment>%1 is the maker&apos;s e-mail address, %2 the web address; the line breaks are the platform&apos;s.</extracomment>
        <translation>Écrivez-moi à&#xa0;: %1<byte value="xd"/>
<byte value="xd"/>
ou rendez-vous sur&#xa0;: %2</translation>
    </message>
</context>
</TS>
